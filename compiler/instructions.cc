#include "compiler/instructions.hh"

#include <string>

#include "compiler/compile_error.hh"
#include "compiler/compile_report.hh"
#include "compiler/debug_statement.hh"
#include "compiler/expressions.hh"
#include "compiler/fields.hh"
#include "compiler/lexer.hh"
#include "compiler/program_image.hh"
#include "compiler/warnings.hh"
#include "image/instruction_format.hh"
#include "image/variable_code.hh"

namespace brimo {

namespace {

using image::Field;
using image::Instruction;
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
      emit_flag(c, false);
      return;
    }
    if (!t.is(T::Comma)) compile_error(c.state, Message::ExpectedCommaOrRightParen);
    emit_flag(c, true);
  }
}

// True, and the # consumed, when a # comes next.
bool hash_flag(Compiler& c) {
  if (!peek_token(c).is(T::Hash)) return false;
  next_token(c);
  return true;
}

// SOUND: each item is a pair, read first then second and written second then
// first.
void operand_pair(Compiler& c) {
  Token first = read_operand(c);
  expect_comma(c);
  operand_field(c);
  emit_operand(c, first);
}

// SEROUT: [#]value, written as the operand and then the flag.
void flagged_operand(Compiler& c) {
  const bool flag = hash_flag(c);
  operand_field(c);
  emit_flag(c, flag);
}

// An instruction whose source gives its fields in their image order,
// separated by commas. A next address is reserved first and filled in with
// the address reached after the other fields.
// An operand of an instruction compiled from its fields, looked at for the
// warnings of a diagnosing compile.
void checked_operand_field(Compiler& c, Instruction instruction, int index) {
  const Token t = read_operand(c);
  if (c.state.warns()) check_operand(c, instruction, index, t);
  emit_operand(c, t);
}

void fields_in_order(Compiler& c, const image::InstructionFormat& format) {
  bool first = true;
  bool has_next_address = false;
  BitAddress next_address;
  int operands = 0;
  for (Field field : format.fields()) {
    if (field == Field::NextAddress) {
      next_address = reserve_field(c, image::kAddressBits);
      has_next_address = true;
      continue;
    }
    if (!first) expect_comma(c);
    first = false;
    switch (field) {
      case Field::Operand:
        checked_operand_field(c, format.number, operands++);
        break;
      case Field::Variable:
        variable_field(c);
        break;
      case Field::Label:
        label_field(c);
        break;
      case Field::OperandList:
        list(c, operand_field);
        break;
      case Field::OperandPairList:
        list(c, operand_pair);
        break;
      case Field::FlaggedOperandList:
        list(c, flagged_operand);
        break;
      case Field::LabelList:
        list(c, label_field);
        break;
      default:
        break;  // never in such an instruction (see compiled_in_field_order)
    }
  }
  if (has_next_address) fill_address(c, next_address, c.state.bit_pos);
}

void for_statement(Compiler& c) {
  CompileState& s = c.state;
  if (s.for_depth == image::kMaxForDepth) {
    // A diagnosing compile counts it, so that its NEXT closes it.
    if (s.report) ++s.for_overflow;
    compile_error(s, Message::ForNestingExceeded);
  }
  ForRecord loop;
  loop.keyword_start = s.token_start;
  loop.keyword_end = s.token_end;
  // In a diagnosing compile the loop is open even if the statement fails,
  // so that its NEXT finds it.
  if (s.report) {
    ForRecord broken = loop;
    broken.broken = true;
    s.for_stack[s.for_depth++] = broken;
  }
  loop.variable = read_variable(c);
  expect(c, T::Equal, Message::ExpectedEqualAfterVariable);
  Token start = read_operand(c);
  emit_operand(c, start);
  emit_variable(c, loop.variable);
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
  if (s.report) {
    s.for_stack[s.for_depth - 1] = loop;
  } else {
    s.for_stack[s.for_depth++] = loop;
  }
  if (s.warns()) check_for(c, loop, start, to);
}

void next_statement(Compiler& c) {
  CompileState& s = c.state;
  if (s.for_overflow > 0) {
    // The NEXT of a FOR that the stack had no room for: that was the error.
    --s.for_overflow;
    if (peek_token(c).is(T::Variable)) next_token(c);
    return;
  }
  if (s.for_depth == 0) compile_error(s, Message::NextWithoutFor);
  const ForRecord loop = s.for_stack[--s.for_depth];
  if (peek_token(c).is(T::Variable)) {
    if (next_token(c).value != loop.variable && !loop.broken) {
      if (s.report)
        s.report->note_for_next_error(
            "the innermost open FOR, on line " +
                std::to_string(s.report->line_of(loop.keyword_start)) + ", counts " +
                std::string(image::decode_variable(loop.variable).name.view()),
            loop.keyword_start, loop.keyword_end);
      compile_error(s, Message::IncorrectNextVariable);
    }
  }
  emit_operand(c, loop.step);
  emit_variable(c, loop.variable);
  emit_flag(c, loop.up);
  emit_operand(c, loop.bound_a);
  emit_operand(c, loop.bound_b);
  emit_address(c, loop.loop_address);
  if (s.warns()) s.report->flow_target(loop.loop_address);
}

// LOOKUP, LOOKDOWN: the variable follows the list in the source but precedes
// it in the image.
void lookup(Compiler& c) {
  operand_field(c);
  expect_comma(c);
  const BitAddress variable = reserve_field(c, image::kVariableBits);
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
    fill_address(c, s.gosub_table_position, s.bit_pos);
    s.gosub_table_position += image::kAddressBits;
  }
  ++s.gosub_count;
}

// [#]variable: the flag bit, then the variable.
void serin_variable(Compiler& c) {
  emit_flag(c, hash_flag(c));
  variable_field(c);
}

void serin(Compiler& c) {
  checked_operand_field(c, Instruction::Serin, 0);
  expect_comma(c);
  operand_field(c);
  expect_comma(c);
  Token t = peek_token(c);
  if (t.is(T::LeftParen)) {
    // Qualifiers: the first, the address after this 11-bit field, then the rest.
    emit_flag(c, true);
    next_token(c);
    operand_field(c);
    emit_address(c, c.state.bit_pos + image::kAddressBits);
    for (;;) {
      Token n = next_token(c);
      if (n.is(T::RightParen)) break;
      if (!n.is(T::Comma)) compile_error(c.state, Message::ExpectedCommaOrRightParen);
      emit_flag(c, true);
      operand_field(c);
    }
    emit_flag(c, false);
  } else if (t.is(T::Variable) || t.is(T::Hash)) {
    emit_flag(c, false);
    serin_variable(c);
  } else {
    compile_error(c.state, Message::ExpectedParenHashOrVariable);
  }
  for (;;) {
    Token n = peek_token(c);
    if (n.ends_statement()) {
      emit_flag(c, false);
      return;
    }
    if (!n.is(T::Comma)) compile_error(c.state, Message::ExpectedCommaOrEnd);
    next_token(c);
    emit_flag(c, true);
    serin_variable(c);
  }
}

// The instructions with compilers of their own: a syntax of their own, or
// (GOSUB) bookkeeping across statements. The others are compiled from the
// instruction table alone.
constexpr bool compiled_in_field_order(const image::InstructionFormat& format) {
  return format.syntax == image::Syntax::Fields && format.number != Instruction::Gosub;
}
constexpr bool table_fits_fields_in_order() {
  for (const image::InstructionFormat& format : image::kInstructionFormats) {
    if (!compiled_in_field_order(format)) continue;
    for (Field f : format.fields()) {
      if (f != Field::Operand && f != Field::Variable && f != Field::Label &&
          f != Field::NextAddress && f != Field::OperandList && f != Field::OperandPairList &&
          f != Field::FlaggedOperandList && f != Field::LabelList)
        return false;
    }
  }
  return true;
}
static_assert(table_fits_fields_in_order(), "fields_in_order writes every field it is given");

}  // namespace

void compile_instruction(Compiler& c, Instruction instruction) {
  switch (instruction) {
    case Instruction::For:
      return for_statement(c);
    case Instruction::Next:
      return next_statement(c);
    case Instruction::Lookdown:
    case Instruction::Lookup:
      return lookup(c);
    case Instruction::Gosub:
      return gosub(c);
    case Instruction::Serin:
      return serin(c);
    case Instruction::Let:
      return assignment_after_let(c);
    case Instruction::If:
      return if_statement(c);
    case Instruction::Debug:
      return debug_statement(c);
    default:
      return fields_in_order(c, image::instruction_format(instruction));
  }
}

}  // namespace brimo
