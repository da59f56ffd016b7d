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

json position_json(Position p) {
  return {{"line", p.line}, {"character", p.character}};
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
  json d = {{"range", std::move(range)},
            {"severity", severity},
            {"source", "brimo"},
            {"message", message}};
  if (!code.empty()) d["code"] = code;
  return d;
}

}  // namespace

json range_json(size_t from, size_t to, const Document& document, Encoding encoding) {
  return {{"start", position_json(document.position_of(from, encoding))},
          {"end", position_json(document.position_of(to, encoding))}};
}

json compile_diagnostic(const CompileError& error, const Place& place) {
  const SourceText& s = place.source;
  const size_t last = s.bytes.size();
  const size_t start = std::min<size_t>(error.token_start.value(), last);
  // The span ends after its last character, but never beyond the line's
  // end: an error at a line end (or the comma between two string
  // characters, whose span is empty) is a point.
  size_t end = start;
  if (error.token_end >= error.token_start) {
    end = std::min<size_t>(size_t(error.token_end.value()) + 1, last);
    while (end > start && s.bytes[end - 1] == kSeparator) --end;
  }
  return diagnostic(kError, {}, error.message,
                    range_json(s.offsets[start], s.offsets[end], place.document, place.encoding));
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

json diagnostics(const Analysis& analysis, const Place& place) {
  struct Placed {
    size_t offset;
    json diagnostic;
  };
  std::vector<Placed> all;
  for (const TextNote& note : place.source.notes)
    all.push_back({note.offset, note_diagnostic(note, place)});
  if (analysis.error) {
    const size_t p =
        std::min<size_t>(analysis.error->token_start.value(), place.source.bytes.size());
    all.push_back({place.source.offsets[p], compile_diagnostic(*analysis.error, place)});
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Placed& a, const Placed& b) { return a.offset < b.offset; });
  json list = json::array();
  for (Placed& p : all) list.push_back(std::move(p.diagnostic));
  return list;
}

}  // namespace brimo::lsp
