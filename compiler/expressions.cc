#include "compiler/expressions.hh"

#include <optional>

#include "compiler/compile_error.hh"
#include "compiler/fields.hh"
#include "compiler/lexer.hh"
#include "compiler/program_image.hh"
#include "compiler/warnings.hh"

namespace brimo {

namespace {

using Message = CompileMessage;
using T = TokenType;
using image::AssignOperator;
using image::Comparison;

std::optional<AssignOperator> assign_operator(T type) {
  switch (type) {
    case T::EqualMinus:
      return AssignOperator::EqualMinus;
    case T::Equal:
      return AssignOperator::Equal;
    case T::Minus:
      return AssignOperator::Minus;
    case T::Plus:
      return AssignOperator::Plus;
    case T::Star:
      return AssignOperator::Star;
    case T::StarStar:
      return AssignOperator::StarStar;
    case T::SlashSlash:
      return AssignOperator::SlashSlash;
    case T::Slash:
      return AssignOperator::Slash;
    case T::AndSlash:
      return AssignOperator::AndNot;
    case T::Ampersand:
      return AssignOperator::And;
    case T::OrSlash:
      return AssignOperator::OrNot;
    case T::Bar:
      return AssignOperator::Or;
    case T::XorSlash:
      return AssignOperator::XorNot;
    case T::Caret:
      return AssignOperator::Xor;
    case T::Min:
      return AssignOperator::Min;
    case T::Max:
      return AssignOperator::Max;
    default:
      return std::nullopt;
  }
}

// An operator proper: one that may follow an operand (codes 2 to 15).
bool is_operator_proper(std::optional<AssignOperator> op) {
  return op && *op != AssignOperator::EqualMinus && *op != AssignOperator::Equal;
}

std::optional<Comparison> comparison(T type) {
  switch (type) {
    case T::Less:
      return Comparison::Less;
    case T::Greater:
      return Comparison::Greater;
    case T::NotEqual:
      return Comparison::NotEqual;
    case T::Equal:
      return Comparison::Equal;
    case T::LessEqual:
      return Comparison::LessEqual;
    case T::GreaterEqual:
      return Comparison::GreaterEqual;
    default:
      return std::nullopt;
  }
}

void assignment_body(Compiler& c, uint8_t destination) {
  CompileState& s = c.state;
  AssignOperator first;
  Token t = next_token(c);
  if (t.is(T::EqualMinus)) {
    first = AssignOperator::EqualMinus;
  } else if (t.is(T::Equal)) {
    first = AssignOperator::Equal;
    // "B0 = B0 + 5" is written as "B0 + 5": the destination is the first operand.
    Token n = peek_token(c);
    if (n.is(T::Variable) && n.value == destination) {
      next_token(c);
      auto op = assign_operator(next_token(c).type);
      if (!is_operator_proper(op)) compile_error(s, Message::ExpectedOperator);
      first = *op;
    }
  } else {
    compile_error(s, Message::ExpectedEqualAfterVariable);
  }
  const Token value = read_operand(c);
  emit_operand(c, value);
  emit_variable(c, destination);
  emit_bits(c, image::kAssignOperatorBits, uint16_t(first));
  for (bool alone = first == AssignOperator::Equal;; alone = false) {
    Token n = peek_token(c);
    auto op = assign_operator(n.type);
    if (!op) {
      if (!n.ends_statement()) compile_error(s, Message::ExpectedOperatorOrEnd);
      emit_flag(c, false);
      if (alone && s.warns()) check_assigned_constant(c, destination, value);
      return;
    }
    if (!is_operator_proper(op)) compile_error(s, Message::ExpectedOperator);
    next_token(c);
    emit_flag(c, true);
    operand_field(c);
    emit_bits(c, image::kAssignOperatorBits, uint16_t(*op));
  }
}

}  // namespace

void assignment(Compiler& c, const Token& destination) {
  emit_instruction(c, image::Instruction::Let);
  assignment_body(c, uint8_t(destination.value));
}

void assignment_after_let(Compiler& c) {
  assignment_body(c, read_variable(c));
}

void if_statement(Compiler& c) {
  CompileState& s = c.state;
  for (;;) {
    const uint8_t left = read_variable(c);
    auto compare = comparison(next_token(c).type);
    if (!compare) compile_error(s, Message::ExpectedOperator);
    operand_field(c);
    emit_variable(c, left);
    Token join = next_token(c);
    uint8_t field = uint8_t(*compare);
    if (join.is(T::Then)) {
      emit_bits(c, image::kConditionBits, field);
      break;
    }
    if (join.is(T::And)) {
      field |= image::kConditionMore;
    } else if (join.is(T::Or)) {
      field |= image::kConditionMore | image::kConditionOr;
    } else {
      compile_error(s, Message::ExpectedAndOrThen);
    }
    emit_bits(c, image::kConditionBits, field);
  }
  label_field(c);
}

}  // namespace brimo
