#include "compiler/fields.hh"

#include "compiler/compile_error.hh"
#include "compiler/compile_report.hh"
#include "compiler/lexer.hh"
#include "compiler/program_image.hh"

namespace brimo {

Token read_operand(Compiler& c) {
  Token t = next_token(c);
  if (!t.is_operand()) compile_error(c.state, CompileMessage::ExpectedConstantOrVariable);
  return t;
}

void operand_field(Compiler& c) {
  emit_operand(c, read_operand(c));
}

uint8_t read_variable(Compiler& c) {
  return uint8_t(expect(c, TokenType::Variable, CompileMessage::ExpectedVariable).value);
}

void variable_field(Compiler& c) {
  emit_variable(c, read_variable(c));
}

void label_field(Compiler& c) {
  Token t = next_token(c);
  if (t.is(TokenType::UndefinedName)) {
    if (c.state.second_pass()) compile_error(c.state, CompileMessage::UnknownSymbol);
    emit_address(c, BitAddress());
    return;
  }
  if (!t.is(TokenType::AddressSymbol))
    compile_error(c.state, CompileMessage::ExpectedAddressSymbol);
  emit_address(c, BitAddress(t.value));
  if (c.state.warns()) c.state.report->flow_target(BitAddress(t.value));
}

Token expect(Compiler& c, TokenType type, CompileMessage message) {
  Token t = next_token(c);
  if (!t.is(type)) compile_error(c.state, message);
  return t;
}

void expect_comma(Compiler& c) {
  expect(c, TokenType::Comma, CompileMessage::ExpectedComma);
}

}  // namespace brimo
