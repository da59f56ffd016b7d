#include "compiler/compile_error.hh"

#include "compiler/compile_report.hh"

namespace brimo {

void compile_error(const CompileState& state, CompileMessage message) {
  const CompileMessage asked = message;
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
  if (state.report) state.report->error(state, asked, message);
  throw CompileError{message_text(message), box_width(message), state.token_start, state.token_end};
}

}  // namespace brimo
