#pragma once
// Reads the text one token at a time, on demand: numbers in three radixes,
// names and operators resolved through the symbol table, strings as runs of
// character constants, comments and line ends.
#include "compiler/compiler.hh"
#include "compiler/token.hh"

namespace brimo {

// Returns the next token and moves past it. Ends the compile with
// "Unrecognized character" or "Symbol cannot exceed 32 characters".
Token next_token(Compiler& compiler);
// Returns the next token without moving past it. The last token's span and
// the name buffer are left as the peeked token set them.
Token peek_token(Compiler& compiler);
// Skips the rest of the line, its separator included (a REM statement).
void skip_line(Compiler& compiler);

}  // namespace brimo
