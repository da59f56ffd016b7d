#include "lsp/features.hh"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "compiler/keyword_table.hh"
#include "compiler/syntax_marks.hh"
#include "help/help_table.hh"

namespace brimo::lsp {

namespace {

using json = nlohmann::json;

constexpr std::array<std::string_view, 7> kTokenTypes = {
    "keyword", "variable", "number", "function", "macro", "string", "comment"};

// The legend's index of a role; -1 for the roles that get no token.
int token_type(SyntaxRole role) {
  switch (role) {
    case SyntaxRole::Keyword:
      return 0;
    case SyntaxRole::Variable:
      return 1;
    case SyntaxRole::Constant:
      return 2;
    case SyntaxRole::Label:
      return 3;
    case SyntaxRole::SymbolName:
      return 4;
    case SyntaxRole::String:
      return 5;
    case SyntaxRole::Comment:
      return 6;
    case SyntaxRole::Plain:
    case SyntaxRole::Error:
    case SyntaxRole::Warning:
      break;
  }
  return -1;
}

// The protocol's completion item kinds.
constexpr int kKindVariable = 6;
constexpr int kKindKeyword = 14;
constexpr int kKindConstant = 21;
// And its insert text formats.
constexpr int kPlainText = 1;
constexpr int kSnippet = 2;

// Where the character after position p starts in the document.
size_t end_offset(const Place& place, size_t p) {
  const size_t at = place.source.offsets[p];
  const std::string& text = place.document.text();
  return at < text.size() ? at + utf8_length(uint8_t(text[at])) : at;
}

std::string hex(uint16_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), kDigits[v & 15]);
    v = uint16_t(v >> 4);
  } while (v != 0);
  return "$" + s;
}

std::string binary(uint16_t v) {
  std::string s;
  do {
    s.insert(s.begin(), char('0' + (v & 1)));
    v = uint16_t(v >> 1);
  } while (v != 0);
  return "%" + s;
}

// What a number's digits say, before the lexer keeps their low 16 bits;
// saturated far above 65535.
uint64_t written_value(std::string_view digits, int radix) {
  uint64_t v = 0;
  for (char ch : digits) {
    const int d = ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
    v = std::min<uint64_t>(v * uint64_t(radix) + uint64_t(d), uint64_t(1) << 40);
  }
  return v;
}

json hover_json(std::string_view title, std::string_view text, bool markdown, json range) {
  std::string value;
  if (markdown) {
    value = "```\n" + std::string(title) + "\n```\n" + std::string(text);
  } else {
    value = std::string(title) + "\n\n" + std::string(text);
  }
  return {{"contents", {{"kind", markdown ? "markdown" : "plaintext"}, {"value", value}}},
          {"range", std::move(range)}};
}

}  // namespace

std::span<const std::string_view> semantic_token_types() {
  return kTokenTypes;
}

json semantic_tokens(const std::vector<SyntaxRole>& roles, const Place& place) {
  const SourceText& s = place.source;
  PositionWalker walker(place.document, place.encoding);
  std::vector<uint32_t> data;
  Position previous{};
  const size_t n = s.bytes.size();
  for (size_t p = 0; p < n;) {
    const SyntaxRole role = roles[p];
    const int type = token_type(role);
    if (type < 0 || s.bytes[p] == kSeparator) {
      ++p;
      continue;
    }
    size_t q = p;
    while (q + 1 < n && roles[q + 1] == role && s.bytes[q + 1] != kSeparator) ++q;
    const Position start = walker.at(s.offsets[p]);
    const Position end = walker.at(end_offset(place, q));
    data.push_back(start.line - previous.line);
    data.push_back(start.line == previous.line ? start.character - previous.character
                                               : start.character);
    data.push_back(end.character - start.character);
    data.push_back(uint32_t(type));
    data.push_back(0);
    previous = start;
    p = q + 1;
  }
  return {{"data", std::move(data)}};
}

TextPosition source_position(const SourceText& source, size_t offset) {
  const auto it = std::lower_bound(source.offsets.begin(), source.offsets.end(), offset);
  return TextPosition(
      uint16_t(std::min<size_t>(size_t(it - source.offsets.begin()), source.bytes.size())));
}

json hover(const Question& q, Compiler& compiler, bool markdown) {
  const SourceText& s = q.place.source;
  const TextPosition p = q.position;
  if (p.value() >= s.bytes.size()) return nullptr;
  const SyntaxRole role = q.roles[p.value()];
  auto range = [&](TextPosition from, TextPosition last) {
    return range_json(s.offsets[from.value()], end_offset(q.place, last.value()), q.place.document,
                      q.place.encoding);
  };
  if (role == SyntaxRole::Keyword || role == SyntaxRole::Variable || role == SyntaxRole::Constant) {
    // The run of positions in the role: one token or more (12AB, %102).
    TextPosition from = p;
    while (from.value() > 0 && q.roles[from.value() - 1] == role) --from;
    const Token t = token_at(compiler, s.view(), q.cases, from, p);
    if (t.start > p || t.end < p || t.end < t.start) return nullptr;
    std::string word;
    for (TextPosition i = t.start; i <= t.end; ++i)
      word += char(q.cases.to_upper(s.bytes[i.value()]));
    if (std::optional<help::WordHelp> h = help::word_help(word))
      return hover_json(h->syntax, h->summary, markdown, range(t.start, t.end));
    if (!t.is(TokenType::Constant)) return nullptr;
    // A number.
    const std::string_view written(reinterpret_cast<const char*>(s.bytes.data()) + t.start.value(),
                                   size_t(t.end - t.start + 1));
    const int radix = written[0] == '$' ? 16 : written[0] == '%' ? 2 : 10;
    std::string text = "decimal " + std::to_string(t.value) + ", hex " + hex(t.value) +
                       ", binary " + binary(t.value);
    const uint64_t meant = written_value(written.substr(radix == 10 ? 0 : 1), radix);
    if (meant != t.value)
      text += " (the module keeps the low 16 bits of " + std::to_string(meant) + ")";
    return hover_json(written, text, markdown, range(t.start, t.end));
  }
  return nullptr;
}

std::string snippet_body(std::string_view word, std::string_view operands) {
  std::string out(word);
  int n = 0;
  for (size_t i = 0; i < operands.size(); ++i) {
    const char c = operands[i];
    if (c == '{') {
      const size_t close = operands.find('}', i);
      if (close != std::string_view::npos) {
        out += "${" + std::to_string(++n) + ":" +
               std::string(operands.substr(i + 1, close - i - 1)) + "}";
        i = close;
        continue;
      }
    }
    if (c == '$' || c == '}' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

json completion(const Question& q, bool snippets) {
  const SourceText& s = q.place.source;
  const uint16_t p = q.position.value();
  json items = json::array();
  // Nothing in a comment or a string.
  if (p > 0 && s.bytes[p - 1] != kSeparator &&
      (q.roles[p - 1] == SyntaxRole::Comment || q.roles[p - 1] == SyntaxRole::String))
    return items;
  // The word being typed, then blanks: what stands before them says
  // whether a statement starts here.
  uint16_t b = p;
  while (b > 0 && q.cases.is_word_char(s.bytes[b - 1]).is_word) --b;
  while (b > 0 && (s.bytes[b - 1] == ' ' || s.bytes[b - 1] == '\t')) --b;
  const bool statement_start = b == 0 || s.bytes[b - 1] == kSeparator || s.bytes[b - 1] == ':';

  auto add = [&](std::string_view word, int kind, std::string_view detail,
                 std::string_view documentation, std::string_view operands) {
    json item = {{"label", word}, {"kind", kind}};
    if (!detail.empty()) item["detail"] = detail.substr(0, detail.find('\n'));
    if (!documentation.empty()) item["documentation"] = documentation;
    if (snippets && !operands.empty()) {
      item["insertText"] = snippet_body(word, operands);
      item["insertTextFormat"] = kSnippet;
    } else {
      item["insertText"] = word;
      item["insertTextFormat"] = kPlainText;
    }
    items.push_back(std::move(item));
  };
  for (const help::HelpEntry& e : help::help_entries()) {
    const bool starts =
        e.kind == help::WordKind::Instruction || e.kind == help::WordKind::Directive;
    if (starts != statement_start) continue;
    add(e.word, e.kind == help::WordKind::Constant ? kKindConstant : kKindKeyword, e.syntax,
        e.summary, starts ? e.operands : std::string_view());
  }
  for (const KeywordEntry& k : kKeywordTable) {
    if (k.type != TokenType::Variable) continue;
    const std::optional<help::WordHelp> h = help::word_help(k.name);
    add(k.name, kKindVariable, h ? h->summary : std::string_view(), {}, {});
  }
  return items;
}

}  // namespace brimo::lsp
