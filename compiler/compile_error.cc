#include "compiler/compile_error.hh"

namespace brimo {

void compile_error(const CompileState& state, CompileMessage message) {
  if (state.token_type == TokenType::UndefinedName) {
    switch (message) {
      case CompileMessage::ExpectedConstant:
      case CompileMessage::ExpectedConstantOrVariable:
      case CompileMessage::ExpectedVariable:
      case CompileMessage::ExpectedParenHashOrVariable:
        message = CompileMessage::UnknownSymbol;
        break;
      default:
        break;
    }
  }
  throw CompileError{message_text(message), box_width(message), state.token_start, state.token_end};
}

}  // namespace brimo
