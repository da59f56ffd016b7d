#include "lsp/diagnostics.hh"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "codepage/cp437.hh"

namespace brimo::lsp {

namespace {

using json = nlohmann::json;

// The protocol's severities.
constexpr int kError = 1;
constexpr int kWarning = 2;
// And its diagnostic tag for code that is not needed.
constexpr int kUnnecessary = 1;

// The objects that every diagnostic has several of are built member by
// member: an initializer list checks its every element first, which a text
// with hundreds of diagnostics feels.
json position_json(Position p) {
  json j(json::value_t::object);
  auto& o = j.get_ref<json::object_t&>();
  o.emplace("line", p.line);
  o.emplace("character", p.character);
  return j;
}

std::string code_point_name(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", unsigned(c));
  return name;
}

// The character itself, where showing it does no harm.
std::string shown(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFD || c > 0xFFFF) return {};
  char utf8[4];
  return " (" + std::string(utf8, codepage::utf8_encode(c, utf8)) + ")";
}

json diagnostic(int severity, std::string_view code, std::string_view message, json range) {
  json d(json::value_t::object);
  auto& o = d.get_ref<json::object_t&>();
  o.emplace("range", std::move(range));
  o.emplace("severity", severity);
  o.emplace("source", "brimo");
  o.emplace("message", message);
  if (!code.empty()) o.emplace("code", code);
  return d;
}

}  // namespace

json range_json(size_t from, size_t to, const Document& document, Encoding encoding) {
  json j(json::value_t::object);
  auto& o = j.get_ref<json::object_t&>();
  o.emplace("start", position_json(document.position_of(from, encoding)));
  o.emplace("end", position_json(document.position_of(to, encoding)));
  return j;
}

json span_range(const SourceSpan& span, const Place& place) {
  const SourceText& s = place.source;
  const size_t last = s.bytes.size();
  const size_t start = std::min<size_t>(span.start.value(), last);
  size_t end = std::clamp<size_t>(span.end.value(), start, last);
  while (end > start && s.bytes[end - 1] == kSeparator) --end;
  return range_json(s.offsets[start], s.offsets[end], place.document, place.encoding);
}

json location_json(const SourceSpan& span, const Place& place) {
  return {{"uri", place.uri}, {"range", span_range(span, place)}};
}

std::string utf8_text(std::string_view cp437) {
  return codepage::utf8_from_cp437(cp437);
}

json compile_diagnostic(const Diagnostic& d, const Place& place, bool related_information) {
  const bool error = d.severity == Severity::Error;
  std::string message = utf8_text(d.message);
  json related = json::array();
  for (const DiagnosticNote& note : d.notes) {
    if (related_information) {
      related.push_back(
          {{"location", location_json(note.span, place)}, {"message", utf8_text(note.message)}});
      continue;
    }
    message += '\n';
    message += utf8_text(note.message);
    if (note.span.line != d.span.line) {
      message += " (line ";
      message += std::to_string(note.span.line);
      message += ')';
    }
  }
  json out = diagnostic(error ? kError : kWarning, d.code, message, span_range(d.span, place));
  if (!related.empty()) out["relatedInformation"] = std::move(related);
  // What the module never runs or the program never uses: a client shows it
  // faded.
  if (!error && (d.warning == Warning::UnusedLabel || d.warning == Warning::UnusedSymbol ||
                 d.warning == Warning::Unreachable))
    out["tags"] = {kUnnecessary};
  return out;
}

json note_diagnostic(const TextNote& note, const Place& place) {
  const json range =
      range_json(note.offset, note.offset + note.length, place.document, place.encoding);
  const std::string character = code_point_name(note.code_point) + shown(note.code_point);
  switch (note.kind) {
    case TextNote::Kind::NotInCodePage:
      return diagnostic(kError, "not-cp437",
                        character + " is not in code page 437: brimo reads it as \"?\"", range);
    case TextNote::Kind::ControlDropped:
      return diagnostic(
          kWarning, "control-character",
          "control character " + character + ": brimo drops it when it loads the file", range);
    case TextNote::Kind::TextEnd:
      return diagnostic(kWarning, "ctrl-z",
                        "Ctrl-Z: brimo stops reading the file here, the rest is not compiled",
                        range);
    case TextNote::Kind::TooLong:
      break;
  }
  return diagnostic(kError, "text-too-long",
                    "brimo holds at most 65,535 characters: the text is longer and is not compiled",
                    range);
}

json diagnostics(const Analysis& analysis, const Place& place, bool related_information) {
  json list = json::array();
  for (const TextNote& note : place.source.notes) list.push_back(note_diagnostic(note, place));
  for (const Diagnostic& d : analysis.outcome.diagnostics)
    list.push_back(compile_diagnostic(d, place, related_information));
  return list;
}

}  // namespace brimo::lsp
