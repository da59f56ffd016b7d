#include "lsp/names.hh"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "codepage/cp437.hh"
#include "compiler/keyword_table.hh"
#include "image/variable_code.hh"
#include "lsp/request_fault.hh"

namespace brimo::lsp {

namespace {

using json = nlohmann::json;

// The protocol's symbol kinds.
constexpr int kSymbolFunction = 12;
constexpr int kSymbolVariable = 13;
constexpr int kSymbolConstant = 14;
constexpr int kSymbolArray = 18;

constexpr std::string_view kOnlyNames = "only labels and SYMBOL names can be renamed";

bool covers(const SourceSpan& s, TextPosition p) {
  return s.start <= p && p < s.end;
}

const KeywordEntry* keyword(std::string_view upper) {
  for (const KeywordEntry& k : kKeywordTable)
    if (upper == k.name) return &k;
  return nullptr;
}

const ProgramSymbol* program_name(const CompileOutcome& outcome, std::string_view upper) {
  for (const ProgramSymbol& s : outcome.symbols)
    if (s.name == upper) return &s;
  return nullptr;
}

std::string_view kind_word(SymbolKind kind) {
  return kind == SymbolKind::Label ? "a label" : "a SYMBOL name";
}

// The text of a span, in UTF-8.
std::string span_text(const SourceSpan& span, const SourceText& source) {
  const size_t end = std::min<size_t>(span.end.value(), source.bytes.size());
  const size_t start = std::min<size_t>(span.start.value(), end);
  return utf8_text(
      std::string_view(reinterpret_cast<const char*>(source.bytes.data()) + start, end - start));
}

// The word of the text at a position (one that ends there counts), as
// written and upper-cased; empty off a word and for a number.
struct Word {
  std::string written;
  std::string upper;
};
Word word_at(const SourceText& source, const CaseTables& cases, TextPosition p) {
  const std::vector<uint8_t>& b = source.bytes;
  auto is_word = [&](size_t i) { return i < b.size() && cases.is_word_char(b[i]).is_word; };
  size_t from = std::min<size_t>(p.value(), b.size());
  if (!is_word(from) && (from == 0 || !is_word(from - 1))) return {};
  while (from > 0 && is_word(from - 1)) --from;
  size_t to = from;
  while (is_word(to)) ++to;
  if (b[from] >= '0' && b[from] <= '9') return {};
  Word w;
  for (size_t i = from; i < to; ++i) {
    w.written += char(b[i]);
    w.upper += char(cases.to_upper(b[i]));
  }
  w.written = utf8_text(w.written);
  return w;
}

// The name at a position, or the refusal that says what is there instead.
NameAt renamed_name(const CompileOutcome& outcome, const SourceText& source,
                    const CaseTables& cases, TextPosition p) {
  if (std::optional<NameAt> at = name_at(outcome, p)) return *at;
  const Word w = word_at(source, cases, p);
  std::string why;
  if (w.upper.empty()) {
    why = "There is no name here to rename: put the cursor on a label or a SYMBOL name";
  } else if (const KeywordEntry* k = keyword(w.upper)) {
    why = "Cannot rename " + w.upper +
          (k->type == TokenType::Variable ? ": it is one of the module's variables; "
                                          : ": it is a word of the BASIC language; ") +
          std::string(kOnlyNames);
  } else {
    why = "Cannot rename " + w.written + ": it is not a label or a SYMBOL name here; " +
          std::string(kOnlyNames);
  }
  throw RequestFault{error_code::kRequestFailed, why};
}

// The new name in the compiler's form (code page 437, upper-cased), or the
// refusal that says why it cannot be one.
std::string new_name_form(const CompileOutcome& outcome, const CaseTables& cases,
                          const ProgramSymbol& renamed, std::string_view new_name) {
  const std::string refused =
      "Cannot rename " + utf8_text(renamed.name) + " to " + std::string(new_name) + ": ";
  std::string bytes;
  bool valid = codepage::cp437_from_utf8(new_name, bytes) && !bytes.empty() &&
               bytes.size() <= kMaxNameLength && !(bytes[0] >= '0' && bytes[0] <= '9');
  std::string upper;
  for (size_t i = 0; valid && i < bytes.size(); ++i) {
    const WordChar w = cases.is_word_char(uint8_t(bytes[i]));
    valid = w.is_word;
    upper += char(w.ch);
  }
  if (!valid)
    throw RequestFault{error_code::kRequestFailed,
                       refused +
                           "a name is 1 to 32 letters, digits and underscores, and starts with a "
                           "letter or an underscore"};
  if (const KeywordEntry* k = keyword(upper))
    throw RequestFault{error_code::kRequestFailed,
                       refused + upper +
                           (k->type == TokenType::Variable ? " is one of the module's variables"
                                                           : " is a word of the BASIC language")};
  if (const ProgramSymbol* other = program_name(outcome, upper); other && other != &renamed)
    throw RequestFault{error_code::kRequestFailed,
                       refused + utf8_text(upper) + " is already " +
                           std::string(kind_word(other->kind)) + " (line " +
                           std::to_string(other->definition.line) + ")"};
  return upper;
}

int symbol_kind(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::Label:
      return kSymbolFunction;
    case SymbolKind::VariableAlias:
      return kSymbolVariable;
    case SymbolKind::ConstantAlias:
      break;
  }
  return kSymbolConstant;
}

std::string data_name(const EepromData& d) {
  std::string name = "EEPROM " + std::to_string(d.first);
  if (d.count > 1) name += " to " + std::to_string(d.first + d.count - 1);
  return name;
}

std::string byte_count(uint16_t n) {
  return n == 1 ? "1 byte" : std::to_string(n) + " bytes";
}

}  // namespace

std::optional<NameAt> name_at(const CompileOutcome& outcome, TextPosition p) {
  std::optional<NameAt> ending;
  auto look = [&](const ProgramSymbol& s, const SourceSpan& span) {
    if (covers(span, p)) return true;
    if (span.end == p && !ending) ending.emplace(NameAt{s, span});
    return false;
  };
  for (const ProgramSymbol& s : outcome.symbols) {
    if (look(s, s.definition)) return NameAt{s, s.definition};
    for (const SourceSpan& u : s.uses)
      if (look(s, u)) return NameAt{s, u};
  }
  return ending;
}

std::string written_name(const ProgramSymbol& symbol, const SourceText& source) {
  return span_text(symbol.definition, source);
}

std::string what_it_names(const ProgramSymbol& symbol) {
  switch (symbol.kind) {
    case SymbolKind::Label:
      return "label";
    case SymbolKind::ConstantAlias:
      return "constant " + std::to_string(symbol.value);
    case SymbolKind::VariableAlias:
      break;
  }
  const image::Variable& v = image::decode_variable(uint8_t(symbol.value));
  const char* cls = v.cls == image::VariableClass::Bit    ? "bit"
                    : v.cls == image::VariableClass::Byte ? "byte"
                                                          : "word";
  return std::string(cls) + " variable " + std::string(v.name.view());
}

std::string use_count(const ProgramSymbol& symbol) {
  const size_t n = symbol.uses.size();
  return n == 0 ? "not used" : n == 1 ? "used once" : "used " + std::to_string(n) + " times";
}

json definition(const Place& place, const CompileOutcome& outcome, TextPosition p) {
  const std::optional<NameAt> at = name_at(outcome, p);
  if (!at) return nullptr;
  return location_json(at->symbol.definition, place);
}

json references(const Place& place, const CompileOutcome& outcome, TextPosition p,
                bool include_declaration) {
  const std::optional<NameAt> at = name_at(outcome, p);
  if (!at) return nullptr;
  std::vector<const SourceSpan*> spans;
  if (include_declaration) spans.push_back(&at->symbol.definition);
  for (const SourceSpan& u : at->symbol.uses) spans.push_back(&u);
  std::sort(spans.begin(), spans.end(),
            [](const SourceSpan* a, const SourceSpan* b) { return a->start < b->start; });
  json list = json::array();
  for (const SourceSpan* s : spans) list.push_back(location_json(*s, place));
  return list;
}

json document_symbols(const Place& place, const CompileOutcome& outcome, bool hierarchical) {
  struct Entry {
    TextPosition start;
    json symbol;
  };
  std::vector<Entry> entries;
  auto add = [&](const SourceSpan& span, std::string name, std::string detail, int kind) {
    const json range = span_range(span, place);
    json s = {{"name", std::move(name)}, {"kind", kind}};
    if (hierarchical) {
      s["detail"] = std::move(detail);
      s["range"] = range;
      s["selectionRange"] = range;
    } else {
      s["location"] = {{"uri", place.uri}, {"range", range}};
    }
    entries.push_back({span.start, std::move(s)});
  };
  for (const ProgramSymbol& s : outcome.symbols)
    add(s.definition, written_name(s, place.source), what_it_names(s) + ", " + use_count(s),
        symbol_kind(s.kind));
  for (const EepromData& d : outcome.data)
    add(d.span, data_name(d), byte_count(d.count) + " of data", kSymbolArray);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.start < b.start; });
  json list = json::array();
  for (Entry& e : entries) list.push_back(std::move(e.symbol));
  return list;
}

json prepare_rename(const Place& place, const CompileOutcome& outcome, const CaseTables& cases,
                    TextPosition p) {
  const NameAt at = renamed_name(outcome, place.source, cases, p);
  return {{"range", span_range(at.span, place)}, {"placeholder", span_text(at.span, place.source)}};
}

json rename(const Place& place, const CompileOutcome& outcome, const CaseTables& cases,
            TextPosition p, std::string_view new_name) {
  const NameAt at = renamed_name(outcome, place.source, cases, p);
  new_name_form(outcome, cases, at.symbol, new_name);
  std::vector<const SourceSpan*> spans{&at.symbol.definition};
  for (const SourceSpan& u : at.symbol.uses) spans.push_back(&u);
  std::sort(spans.begin(), spans.end(),
            [](const SourceSpan* a, const SourceSpan* b) { return a->start < b->start; });
  json edits = json::array();
  for (const SourceSpan* s : spans)
    edits.push_back({{"range", span_range(*s, place)}, {"newText", new_name}});
  return {{"changes", {{std::string(place.uri), std::move(edits)}}}};
}

}  // namespace brimo::lsp
