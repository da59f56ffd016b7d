#pragma once
// How brimoc dump and run take their FILE: BASIC source, compiled, or a
// 256-byte image as it stands.
#include <string>

#include "image/compile_result.hh"

namespace brimo::brimoc {

// Fills `result` from the file. A file of exactly 256 bytes is an image,
// unless its name ends in .BAS (any case) and it reads as text; any other
// text is source. A binary file (one with a NUL byte before any Ctrl-Z) of
// another size is neither, and said to be so. Returns 0, or the exit status
// after reporting on stderr (1 for a compile error).
// `debug_table` tells whether `result.debug` came from a compile; `text`,
// when given, gets the source in the edit form (empty for an image).
int load_program(const std::string& path, CompileResult& result, bool& debug_table,
                 std::string* text = nullptr);

}  // namespace brimo::brimoc
