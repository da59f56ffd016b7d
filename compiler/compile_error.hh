#pragma once
// A compile ends at its first error by throwing a CompileError from whatever
// depth found it. The catcher (the editor's run command, brimoc) reports it:
// the message, the width of its box and the span of the offending token.
#include <cstdint>
#include <string_view>

#include "compiler/compile_message.hh"
#include "compiler/compile_state.hh"
#include "text/text_position.hh"

namespace brimo {

struct CompileError {
  std::string_view message;
  uint8_t width;
  // Positions in the text of the token's first and last character; for the
  // comma between two string characters the span is empty (end = start - 1).
  TextPosition token_start;
  TextPosition token_end;
};

// Abandons the compile with the message, at the last token read or peeked
// (a diagnosing compile, one with a report, abandons only the statement).
// A message that asks for a constant or a variable becomes "Unknown symbol"
// when that token is a name the table does not hold.
[[noreturn]] void compile_error(const CompileState& state, CompileMessage message);

}  // namespace brimo
