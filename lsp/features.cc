#include "lsp/features.hh"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "compiler/keyword_table.hh"
#include "compiler/syntax_marks.hh"
#include "help/help_table.hh"
#include "image/instruction_format.hh"
#include "image/variable_code.hh"
#include "lsp/names.hh"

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
constexpr int kKindFunction = 3;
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

// Whether what is typed at a statement's operand is a label: after THEN;
// in an instruction's field that is one (GOTO's, GOSUB's, BUTTON's last)
// or in its list of them (BRANCH's), by the instruction's format. `end` is
// where the tokens before it end; the statement is read from its start as
// far as that, past strings and comments.
bool label_expected(const Question& q, uint16_t end) {
  const SourceText& s = q.place.source;
  uint16_t begin = end;
  while (begin > 0) {
    const uint8_t c = s.bytes[begin - 1];
    const SyntaxRole r = q.roles[begin - 1];
    if (c == kSeparator || (c == ':' && r != SyntaxRole::String && r != SyntaxRole::Comment)) break;
    --begin;
  }
  std::string instruction, last;  // upper-cased words; a mark is its character
  int commas = 0, depth = 0;
  for (uint16_t i = begin; i < end;) {
    const uint8_t c = s.bytes[i];
    if (q.roles[i] == SyntaxRole::String || c == '"') {
      last.assign(1, '"');
      ++i;
    } else if (q.cases.is_word_char(c).is_word) {
      last.clear();
      while (i < end && q.cases.is_word_char(s.bytes[i]).is_word)
        last += char(q.cases.to_upper(s.bytes[i++]));
      if (instruction.empty()) instruction = last;
    } else {
      if (c == ',' && depth == 0) ++commas;
      if (c == '(') ++depth;
      if (c == ')' && depth > 0) --depth;
      if (c != ' ' && c != '\t') last.assign(1, char(c));
      ++i;
    }
  }
  if (last == "THEN") return true;
  if (last != "," && last != "(" && last != instruction) return false;
  for (const image::InstructionFormat& f : image::kInstructionFormats) {
    if (f.syntax != image::Syntax::Fields || instruction != f.word) continue;
    // The fields the source writes, in their order.
    int field = 0;
    for (image::Field k : f.fields()) {
      if (k == image::Field::NextAddress || k == image::Field::GosubNumber) continue;
      if (field++ != commas) continue;
      if (k == image::Field::Label) return depth == 0 && last != "(";
      return k == image::Field::LabelList && depth == 1 && last != instruction;
    }
  }
  return false;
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
  if (const std::optional<NameAt> at = name_at(q.outcome, p);
      at && at->span.start <= p && p < at->span.end) {
    const ProgramSymbol& n = at->symbol;
    std::string text =
        "Defined on line " + std::to_string(n.definition.line) + "; " + use_count(n) + ".";
    if (n.kind == SymbolKind::VariableAlias) {
      const std::string variable(image::decode_variable(uint8_t(n.value)).name.view());
      if (std::optional<help::WordHelp> h = help::word_help(variable)) text += "\n\n" + h->summary;
    }
    return hover_json(utf8_text(n.name) + ": " + what_it_names(n), text, markdown,
                      span_range(at->span, q.place));
  }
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
  uint16_t word = p;
  while (word > 0 && q.cases.is_word_char(s.bytes[word - 1]).is_word) --word;
  uint16_t b = word;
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
  // The program's names of one kind or more, as their definitions spell them.
  auto add_names = [&](bool labels, bool constants) {
    for (const ProgramSymbol& n : q.outcome.symbols) {
      const bool label = n.kind == SymbolKind::Label;
      if (label != labels || (n.kind == SymbolKind::ConstantAlias && !constants)) continue;
      const int kind = label                                 ? kKindFunction
                       : n.kind == SymbolKind::ConstantAlias ? kKindConstant
                                                             : kKindVariable;
      add(written_name(n, s), kind,
          what_it_names(n) + ", line " + std::to_string(n.definition.line), {}, {});
    }
  };
  if (!statement_start && label_expected(q, b)) {
    add_names(true, false);
    return items;
  }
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
  // A statement may start with an assignment to a SYMBOL name of a
  // variable; an operand is any SYMBOL name.
  add_names(false, !statement_start);
  return items;
}

}  // namespace brimo::lsp
