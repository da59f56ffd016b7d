#pragma once
// The compile: two passes over the whole text. The first defines every label
// and alias, counts the GOSUBs and reserves the DEBUG entries; the second
// writes the final program with every label resolved, the gosub_table, the
// EEPROM data and the DEBUG descriptors.
#include "compiler/compile_error.hh"
#include "compiler/compiler.hh"

namespace brimo {

// Compiles the text into compiler.result and returns it; throws CompileError
// at the first error, leaving the records as far as they were written.
const CompileResult& compile_program(TextView text, const CaseTables& cases, Compiler& compiler);

}  // namespace brimo
