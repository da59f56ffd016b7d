#pragma once
// The fields that instructions are built from, read from the source and
// written into the image: operands, variables, labels, and the punctuation
// between them.
#include <cstdint>

#include "compiler/compile_message.hh"
#include "compiler/compiler.hh"
#include "compiler/token.hh"

namespace brimo {

// Reads a Constant or a Variable ("Expected a constant or variable").
Token read_operand(Compiler& compiler);
// Reads an operand and writes it.
void operand_field(Compiler& compiler);
// Reads a Variable ("Expected a variable") and returns its code.
uint8_t read_variable(Compiler& compiler);
// Reads a Variable and writes its 6-bit code.
void variable_field(Compiler& compiler);
// Reads a label and writes its 11-bit address. In the first pass a name not
// yet defined is a placeholder; in the second it is "Unknown symbol".
void label_field(Compiler& compiler);
// Reads a token that must have the type, failing with the message.
Token expect(Compiler& compiler, TokenType type, CompileMessage message);
void expect_comma(Compiler& compiler);

}  // namespace brimo
