#pragma once
// The statements that write no instruction: SYMBOL aliases, label
// definitions and EEPROM data. Each is entered with its first token read.
#include "compiler/compiler.hh"

namespace brimo {

void symbol_directive(Compiler& compiler);
// The statement's first token, a name the table does not hold, is in the
// name buffer.
void label_definition(Compiler& compiler);
void eeprom_directive(Compiler& compiler);

// The statement's end: a Colon or an EndOfLine, "Expected end-of-line or ':'".
void expect_statement_end(Compiler& compiler);

}  // namespace brimo
