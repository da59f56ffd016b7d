#include "compiler/syntax_marks.hh"

#include "compiler/lexer.hh"
#include "image/instruction_format.hh"

namespace brimo {

namespace {

constexpr uint8_t kQuote = '"';
constexpr uint8_t kApostrophe = '\'';

// Ties the compiler to the text for one reading only (a line, a token),
// reading tolerantly.
struct LineBinding {
  LineBinding(Compiler& c, TextView text, const CaseTables& cases) : c(c) {
    c.text = text;
    c.cases = &cases;
    c.state.tolerant = true;
  }
  ~LineBinding() {
    c.text = {};
    c.cases = nullptr;
    c.state.tolerant = false;
  }
  Compiler& c;
};

// A name that the table holds is the program's own (an alias) or a keyword.
bool program_name(const Compiler& c) {
  const CompileState& s = c.state;
  SymbolValue found;
  return s.name_length > 0 && c.symbols.find(s.name.data(), s.name_length, found) &&
         found.program_name;
}

SyntaxRole role_of(const Compiler& c, const Token& t, bool statement_start) {
  const CompileState& s = c.state;
  switch (t.type) {
    case TokenType::Constant:
      if (s.after_string_char) return SyntaxRole::String;
      return program_name(c) ? SyntaxRole::SymbolName : SyntaxRole::Constant;
    case TokenType::Variable:
      return program_name(c) ? SyntaxRole::SymbolName : SyntaxRole::Variable;
    case TokenType::AddressSymbol:
      return SyntaxRole::Label;
    case TokenType::UndefinedName:
      // At the start of a statement a new name is a label's definition.
      return statement_start && !s.refused ? SyntaxRole::Label : SyntaxRole::Plain;
    case TokenType::Instruction:
    case TokenType::Rem:
    case TokenType::SymbolDirective:
    case TokenType::EepromDirective:
    case TokenType::Min:
    case TokenType::Max:
    case TokenType::And:
    case TokenType::Or:
    case TokenType::Then:
    case TokenType::To:
    case TokenType::Step:
    case TokenType::DebugCommand:
      return SyntaxRole::Keyword;
    default:
      return SyntaxRole::Plain;
  }
}

void fill(SyntaxRole* roles, uint32_t from, uint32_t to, SyntaxRole role) {
  for (uint32_t q = from; q < to; ++q) roles[q] = role;
}

}  // namespace

LineMarks mark_line(Compiler& c, TextView text, const CaseTables& cases, TextPosition line,
                    bool in_string, SyntaxRole* roles) {
  LineBinding binding(c, text, cases);
  CompileState& s = c.state;
  s.position = line;
  s.in_string = in_string;
  s.after_string_char = s.debug_mode = s.end_of_text = false;
  bool statement_start = true;
  uint32_t marked = line.value();  // positions below have their role
  for (;;) {
    const Token t = next_token(c);
    // What the lexer passed over before the token: blanks, and the quotes
    // that open and close strings.
    for (; marked < t.start.value(); ++marked)
      roles[marked] = text.char_at(TextPosition(uint16_t(marked))) == kQuote ? SyntaxRole::String
                                                                             : SyntaxRole::Plain;
    const bool rem = statement_start && t.is(TokenType::Rem);
    if (rem) skip_line(c);
    if (rem || t.is(TokenType::EndOfLine)) {
      // The line end: the separator, or the text's end.
      const TextPosition end = s.end_of_text ? text.text_end() : s.position - 1;
      const bool comment = rem || (t.start < end && text.char_at(t.start) == kApostrophe);
      fill(roles, marked, end.value(), comment ? SyntaxRole::Comment : SyntaxRole::Plain);
      roles[end.value()] = SyntaxRole::Plain;
      return {s.end_of_text ? end : end + 1, s.in_string, s.end_of_text};
    }
    // The comma between two string characters spans nothing.
    if (t.end >= t.start) {
      fill(roles, t.start.value(), uint32_t(t.end.value()) + 1, role_of(c, t, statement_start));
      marked = uint32_t(t.end.value()) + 1;
    }
    if (statement_start && t.is(TokenType::Instruction) &&
        image::Instruction(t.value) == image::Instruction::Debug)
      s.debug_mode = true;
    statement_start = t.is(TokenType::Colon);
    if (statement_start) s.debug_mode = false;
  }
}

Token token_at(Compiler& c, TextView text, const CaseTables& cases, TextPosition from,
               TextPosition p) {
  LineBinding binding(c, text, cases);
  CompileState& s = c.state;
  s.position = from;
  s.in_string = s.after_string_char = s.debug_mode = s.end_of_text = false;
  for (;;) {
    const Token t = next_token(c);
    if (t.end >= p || t.is(TokenType::EndOfLine)) return t;
  }
}

}  // namespace brimo
