#include "compiler/directives.hh"

#include <array>

#include "compiler/compile_error.hh"
#include "compiler/fields.hh"
#include "compiler/lexer.hh"

namespace brimo {

namespace {

void insert_symbol(Compiler& c, const uint8_t* name, uint8_t length, TokenType type,
                   uint16_t value) {
  if (!c.symbols.insert(name, length, type, value))
    compile_error(c.state, CompileMessage::SymbolTableFull);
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
  if (!next_token(c).is(TokenType::UndefinedName))
    compile_error(s, CompileMessage::SymbolNameInvalid);
  std::array<uint8_t, kMaxNameLength + 1> name = s.name;
  const uint8_t length = s.name_length;
  expect(c, TokenType::Equal, CompileMessage::ExpectedEqualAfterSymbol);
  Token value = next_token(c);
  if (!value.is_operand()) compile_error(s, CompileMessage::ExpectedConstantOrVariable);
  insert_symbol(c, name.data(), length, value.type, value.value);
  if (value.is(TokenType::Variable))
    c.result.names.add(uint8_t(value.value),
                       std::string_view(reinterpret_cast<const char*>(name.data()), length));
  expect_statement_end(c);
}

void label_definition(Compiler& c) {
  CompileState& s = c.state;
  insert_symbol(c, s.name.data(), s.name_length, TokenType::AddressSymbol, s.bit_pos.value());
  expect(c, TokenType::Colon, CompileMessage::ExpectedColonAfterLabel);
}

void eeprom_directive(Compiler& c) {
  CompileState& s = c.state;
  Token t = next_token(c);
  if (t.is(TokenType::Constant)) {
    s.data_location = uint8_t(t.value);
    expect(c, TokenType::Comma, CompileMessage::ExpectedComma);
    expect(c, TokenType::LeftParen, CompileMessage::ExpectedLeftParen);
  } else if (!t.is(TokenType::LeftParen)) {
    compile_error(s, CompileMessage::ExpectedConstant);
  }
  for (;;) {
    Token item = expect(c, TokenType::Constant, CompileMessage::ExpectedConstant);
    if (s.second_pass()) {
      // Signed: when the program fills the whole image no location is free.
      const int data_limit = 255 - c.result.program_bits / 8;
      if (s.data_location >= data_limit) compile_error(s, CompileMessage::EepromLocationHasProgram);
      c.result.image[255 - s.data_location] = uint8_t(item.value);
      c.result.data_locations.set(s.data_location);
      ++s.data_location;
    }
    Token next = next_token(c);
    if (next.is(TokenType::RightParen)) break;
    if (!next.is(TokenType::Comma)) compile_error(s, CompileMessage::ExpectedCommaOrRightParen);
  }
  expect_statement_end(c);
}

}  // namespace brimo
