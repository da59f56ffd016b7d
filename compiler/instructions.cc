#include "compiler/instructions.hh"

#include <array>

#include "compiler/compile_error.hh"
#include "compiler/debug_statement.hh"
#include "compiler/expressions.hh"
#include "compiler/fields.hh"
#include "compiler/lexer.hh"
#include "compiler/program_image.hh"

namespace brimo {

namespace {

using Message = CompileMessage;
using T = TokenType;

// "(" item, item, ... ")": a 1 bit after every item that a comma follows, a
// 0 bit after the last.
template <class Item>
void list(Compiler& c, Item item) {
  expect(c, T::LeftParen, Message::ExpectedLeftParen);
  for (;;) {
    item(c);
    Token t = next_token(c);
    if (t.is(T::RightParen)) {
      emit_bits(c, 1, 0);
      return;
    }
    if (!t.is(T::Comma)) compile_error(c.state, Message::ExpectedCommaOrRightParen);
    emit_bits(c, 1, 1);
  }
}

// True, and the # consumed, when a # comes next.
bool hash_flag(Compiler& c) {
  if (!peek_token(c).is(T::Hash)) return false;
  next_token(c);
  return true;
}

void nothing(Compiler&) {}

void one_operand(Compiler& c) {
  operand_field(c);
}

void two_operands(Compiler& c) {
  operand_field(c);
  expect_comma(c);
  operand_field(c);
}

// PWM
void three_operands(Compiler& c) {
  two_operands(c);
  expect_comma(c);
  operand_field(c);
}

// POT, PULSIN
void two_operands_and_variable(Compiler& c) {
  two_operands(c);
  expect_comma(c);
  variable_field(c);
}

void for_statement(Compiler& c) {
  CompileState& s = c.state;
  if (s.for_depth == image::kMaxForDepth) compile_error(s, Message::ForNestingExceeded);
  ForRecord loop;
  loop.variable = read_variable(c);
  expect(c, T::Equal, Message::ExpectedEqualAfterVariable);
  Token start = read_operand(c);
  emit_operand(c, start);
  emit_bits(c, image::kVariableBits, loop.variable);
  expect(c, T::To, Message::ExpectedTo);
  Token to = read_operand(c);
  loop.step = {T::Constant, 1};
  if (peek_token(c).is(T::Step)) {
    next_token(c);
    if (peek_token(c).is(T::Minus)) {
      next_token(c);
      loop.up = false;
    }
    Token step = read_operand(c);
    loop.step = {step.type, step.value};
  }
  loop.bound_a = loop.up ? OperandToken{to.type, to.value} : OperandToken{start.type, start.value};
  loop.bound_b = loop.up ? OperandToken{start.type, start.value} : OperandToken{to.type, to.value};
  loop.loop_address = s.bit_pos;
  s.for_stack[s.for_depth++] = loop;
}

void next_statement(Compiler& c) {
  CompileState& s = c.state;
  if (s.for_depth == 0) compile_error(s, Message::NextWithoutFor);
  const ForRecord loop = s.for_stack[--s.for_depth];
  if (peek_token(c).is(T::Variable)) {
    if (next_token(c).value != loop.variable) compile_error(s, Message::IncorrectNextVariable);
  }
  emit_operand(c, loop.step);
  emit_bits(c, image::kVariableBits, loop.variable);
  emit_bits(c, 1, loop.up ? 1 : 0);
  emit_operand(c, loop.bound_a);
  emit_operand(c, loop.bound_b);
  emit_bits(c, image::kAddressBits, loop.loop_address);
}

// READ, WRITE, NAP, SLEEP: the address of the next instruction comes first.
template <void (*Fields)(Compiler&)>
void with_next_address(Compiler& c) {
  const uint16_t next = reserve_field(c, image::kAddressBits);
  Fields(c);
  fill_field(c, next, image::kAddressBits, c.state.bit_pos);
}

void operand_and_variable(Compiler& c) {
  operand_field(c);
  expect_comma(c);
  variable_field(c);
}

// LOOKUP, LOOKDOWN: the variable follows the list in the source but precedes
// it in the image.
void lookup(Compiler& c) {
  operand_field(c);
  expect_comma(c);
  const uint16_t variable = reserve_field(c, image::kVariableBits);
  list(c, operand_field);
  expect_comma(c);
  fill_field(c, variable, image::kVariableBits, read_variable(c));
}

void gosub(Compiler& c) {
  CompileState& s = c.state;
  if (s.gosub_count == image::kMaxGosubs) compile_error(s, Message::GosubLimitExceeded);
  emit_bits(c, image::kGosubNumberBits, s.gosub_count);
  label_field(c);
  if (s.second_pass()) {
    fill_field(c, s.gosub_table_position, image::kAddressBits, s.bit_pos);
    s.gosub_table_position = uint16_t(s.gosub_table_position + image::kAddressBits);
  }
  ++s.gosub_count;
}

void button(Compiler& c) {
  for (int i = 0; i < 4; ++i) {
    operand_field(c);
    expect_comma(c);
  }
  variable_field(c);
  expect_comma(c);
  operand_field(c);
  expect_comma(c);
  label_field(c);
}

// Each item is a pair, read first then second and written second then first.
void sound(Compiler& c) {
  operand_field(c);
  expect_comma(c);
  list(c, [](Compiler& c) {
    Token first = read_operand(c);
    expect_comma(c);
    operand_field(c);
    emit_operand(c, first);
  });
}

void serout(Compiler& c) {
  two_operands(c);
  expect_comma(c);
  list(c, [](Compiler& c) {
    const bool flag = hash_flag(c);
    operand_field(c);
    emit_bits(c, 1, flag ? 1 : 0);
  });
}

// [#]variable: the flag bit, then the variable.
void serin_variable(Compiler& c) {
  emit_bits(c, 1, hash_flag(c) ? 1 : 0);
  variable_field(c);
}

void serin(Compiler& c) {
  two_operands(c);
  expect_comma(c);
  Token t = peek_token(c);
  if (t.is(T::LeftParen)) {
    // Qualifiers: the first, the address after this 11-bit field, then the rest.
    emit_bits(c, 1, 1);
    next_token(c);
    operand_field(c);
    emit_bits(c, image::kAddressBits, uint16_t(c.state.bit_pos + image::kAddressBits));
    for (;;) {
      Token n = next_token(c);
      if (n.is(T::RightParen)) break;
      if (!n.is(T::Comma)) compile_error(c.state, Message::ExpectedCommaOrRightParen);
      emit_bits(c, 1, 1);
      operand_field(c);
    }
    emit_bits(c, 1, 0);
  } else if (t.is(T::Variable) || t.is(T::Hash)) {
    emit_bits(c, 1, 0);
    serin_variable(c);
  } else {
    compile_error(c.state, Message::ExpectedParenHashOrVariable);
  }
  for (;;) {
    Token n = peek_token(c);
    if (n.ends_statement()) {
      emit_bits(c, 1, 0);
      return;
    }
    if (!n.is(T::Comma)) compile_error(c.state, Message::ExpectedCommaOrEnd);
    next_token(c);
    emit_bits(c, 1, 1);
    serin_variable(c);
  }
}

void branch(Compiler& c) {
  operand_field(c);
  expect_comma(c);
  list(c, label_field);
}

void let_statement(Compiler& c) {
  assignment_after_let(c);
}

using InstructionCompiler = void (*)(Compiler&);

// In instruction number order.
constexpr std::array<InstructionCompiler, 32> kInstructionCompilers = {{
    one_operand,                              // HIGH
    one_operand,                              // LOW
    one_operand,                              // INPUT
    one_operand,                              // OUTPUT
    one_operand,                              // TOGGLE
    one_operand,                              // REVERSE
    three_operands,                           // PWM
    two_operands_and_variable,                // POT
    two_operands,                             // PULSOUT
    two_operands_and_variable,                // PULSIN
    for_statement,                            // FOR
    with_next_address<operand_and_variable>,  // READ
    with_next_address<two_operands>,          // WRITE
    lookup,                                   // LOOKDOWN
    gosub,                                    // GOSUB
    one_operand,                              // PAUSE
    variable_field,                           // RANDOM
    button,                                   // BUTTON
    sound,                                    // SOUND
    serout,                                   // SEROUT
    serin,                                    // SERIN
    let_statement,                            // LET
    lookup,                                   // LOOKUP
    next_statement,                           // NEXT
    if_statement,                             // IF
    label_field,                              // GOTO
    branch,                                   // BRANCH
    nothing,                                  // RETURN
    with_next_address<one_operand>,           // NAP
    with_next_address<one_operand>,           // SLEEP
    debug_statement,                          // DEBUG
    nothing,                                  // END
}};

}  // namespace

void compile_instruction(Compiler& c, image::Instruction instruction) {
  kInstructionCompilers[size_t(instruction)](c);
}

}  // namespace brimo
