#pragma once
// The instruction compilers: entered with the instruction's 5-bit number
// written and its word read, each reads the rest of its statement up to, not
// including, the Colon or EndOfLine that ends it.
#include "compiler/compiler.hh"
#include "image/instruction_format.hh"

namespace brimo {

void compile_instruction(Compiler& compiler, image::Instruction instruction);

}  // namespace brimo
