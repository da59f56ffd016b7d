#pragma once
// Assignments and IF conditions, compiled straight into the image as chains
// of operands and operator fields in source order: no precedence, no
// parentheses.
#include "compiler/compiler.hh"
#include "compiler/token.hh"

namespace brimo {

// An assignment whose first token, the destination variable, has been read;
// writes the instruction number itself.
void assignment(Compiler& compiler, const Token& destination);
// The LET form: the instruction number is written, the variable comes next.
void assignment_after_let(Compiler& compiler);
// IF variable comparison value {AND|OR ...} THEN label.
void if_statement(Compiler& compiler);

}  // namespace brimo
