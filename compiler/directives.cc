#include "compiler/directives.hh"

#include <array>

#include "compiler/compile_error.hh"
#include "compiler/compile_report.hh"
#include "compiler/fields.hh"
#include "compiler/lexer.hh"
#include "compiler/warnings.hh"

namespace brimo {

namespace {

// Inserts a program name; a diagnosing compile also notes where it stands.
void insert_symbol(Compiler& c, const uint8_t* name, uint8_t length, TokenType type, uint16_t value,
                   TextPosition start, TextPosition last) {
  const uint16_t record = c.symbols.used_bytes();
  if (!c.symbols.insert(name, length, type, value))
    compile_error(c.state, CompileMessage::SymbolTableFull);
  if (!c.state.report) return;
  const SymbolKind kind = type == TokenType::AddressSymbol ? SymbolKind::Label
                          : type == TokenType::Variable    ? SymbolKind::VariableAlias
                                                           : SymbolKind::ConstantAlias;
  c.state.report->defined(record, name, length, kind, value, start, last);
}

// In a diagnosing compile a name whose definition fails stays undefined and
// is forgotten: its later uses are the same mistake, not errors of their own.
template <class Definition>
void defining(Compiler& c, const uint8_t* name, uint8_t length, Definition&& definition) {
  if (!c.state.report) return definition();
  const uint16_t before = c.symbols.used_bytes();
  try {
    definition();
  } catch (const StatementAbandoned&) {
    if (c.symbols.used_bytes() == before) c.state.report->forget_name(name, length);
    throw;
  }
}

}  // namespace

void expect_statement_end(Compiler& c) {
  if (!next_token(c).ends_statement())
    compile_error(c.state, CompileMessage::ExpectedEndOfStatement);
}

void symbol_directive(Compiler& c) {
  CompileState& s = c.state;
  if (s.second_pass()) {
    // Checked in the first pass; the name now reads as its alias.
    next_token(c);
    next_token(c);
    next_token(c);
    return;
  }
  const Token symbol = next_token(c);
  if (!symbol.is(TokenType::UndefinedName)) compile_error(s, CompileMessage::SymbolNameInvalid);
  std::array<uint8_t, kMaxNameLength + 1> name = s.name;
  const uint8_t length = s.name_length;
  defining(c, name.data(), length, [&] {
    expect(c, TokenType::Equal, CompileMessage::ExpectedEqualAfterSymbol);
    Token value = next_token(c);
    if (!value.is_operand()) compile_error(s, CompileMessage::ExpectedConstantOrVariable);
    insert_symbol(c, name.data(), length, value.type, value.value, symbol.start, symbol.end);
    if (value.is(TokenType::Variable))
      c.result.names.add(uint8_t(value.value),
                         std::string_view(reinterpret_cast<const char*>(name.data()), length));
  });
  expect_statement_end(c);
}

void label_definition(Compiler& c) {
  CompileState& s = c.state;
  const TextPosition start = s.token_start, last = s.token_end;
  if (!s.report) {
    insert_symbol(c, s.name.data(), s.name_length, TokenType::AddressSymbol, s.bit_pos.value(),
                  start, last);
    expect(c, TokenType::Colon, CompileMessage::ExpectedColonAfterLabel);
    return;
  }
  // The colon is looked for first, so that a name that is no label (x = 5,
  // PRINT) is not defined as one; the errors are those of the order above.
  std::array<uint8_t, kMaxNameLength + 1> name = s.name;
  const uint8_t length = s.name_length;
  defining(c, name.data(), length, [&] {
    if (!c.symbols.has_room()) compile_error(s, CompileMessage::SymbolTableFull);
    if (!peek_token(c).is(TokenType::Colon))
      compile_error(s, CompileMessage::ExpectedColonAfterLabel);
    insert_symbol(c, name.data(), length, TokenType::AddressSymbol, s.bit_pos.value(), start, last);
  });
  next_token(c);  // the colon
}

void eeprom_directive(Compiler& c) {
  CompileState& s = c.state;
  const TextPosition start = s.token_start;  // the word EEPROM
  Token t = next_token(c);
  if (t.is(TokenType::Constant)) {
    if (s.warns()) check_eeprom_location(c, t);
    s.data_location = uint8_t(t.value);
    expect(c, TokenType::Comma, CompileMessage::ExpectedComma);
    expect(c, TokenType::LeftParen, CompileMessage::ExpectedLeftParen);
  } else if (!t.is(TokenType::LeftParen)) {
    compile_error(s, CompileMessage::ExpectedConstant);
  }
  const uint8_t first = s.data_location;
  uint16_t count = 0;
  for (;;) {
    Token item = expect(c, TokenType::Constant, CompileMessage::ExpectedConstant);
    ++count;
    if (s.warns()) check_eeprom_data(c, item);
    if (s.second_pass()) {
      // Signed: when the program fills the whole image no location is free.
      const int data_limit = 255 - c.result.program_bits / 8;
      if (s.data_location >= data_limit) compile_error(s, CompileMessage::EepromLocationHasProgram);
      c.result.image[255 - s.data_location] = uint8_t(item.value);
      c.result.data_locations.set(s.data_location);
      ++s.data_location;
    }
    Token next = next_token(c);
    if (next.is(TokenType::RightParen)) {
      if (s.report && s.second_pass()) s.report->eeprom_data(start, next.end, first, count);
      break;
    }
    if (!next.is(TokenType::Comma)) compile_error(s, CompileMessage::ExpectedCommaOrRightParen);
  }
  expect_statement_end(c);
}

}  // namespace brimo
