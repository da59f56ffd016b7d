#pragma once
// DEBUG: in the image only the address of the next instruction, which is
// also the key of the statement's DebugEntry; what it shows goes into its
// DebugDescriptor in the DebugTable.
#include "compiler/compiler.hh"

namespace brimo {

void debug_statement(Compiler& compiler);

}  // namespace brimo
