#pragma once
// How brimoc dump and run take their FILE: BASIC source, compiled, or a
// 256-byte image as it stands.
#include <string>

#include "compiler/compile_result.hh"

namespace brimo::brimoc {

// Fills `result` from the file. A name ending in .BAS (any case) is source;
// any other file of exactly 256 bytes is an image. Returns 0, or the exit
// status after reporting on stderr (1 for a compile error).
// `debug_table` tells whether `result.debug` came from a compile.
int load_program(const std::string& path, CompileResult& result, bool& debug_table);

}  // namespace brimo::brimoc
