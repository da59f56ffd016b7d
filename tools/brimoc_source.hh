#pragma once
// Source files for brimoc's commands: loaded as the editor loads a file, and
// compiled with errors reported as FILE:LINE:COLUMN with the source line and
// a caret line under the offending token.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_program.hh"
#include "compiler/compiler.hh"
#include "editor/text_buffer.hh"

namespace brimo::brimoc {

// Reads the file's bytes, as many as a text can hold and one more. Fails,
// with a one-line reason, when the file cannot be read.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem);

// Converts a file's bytes to the edit form (in place) in the buffer. Fails, with a
// one-line reason, when they are 65,535 bytes or more.
bool load_source(const std::string& path, std::vector<uint8_t>& bytes, TextBuffer& text,
                 std::string& problem);

// Line and column (both from 1) of a text position.
struct SourcePlace {
  unsigned line;
  unsigned column;
};
SourcePlace source_place(const TextBuffer& text, uint16_t position);

// FILE:LINE:COLUMN: error: MESSAGE, the source line, and the caret line.
void print_compile_error(std::FILE* out, const std::string& path, const TextBuffer& text,
                         const CompileError& error);

// FILE:LINE:COLUMN: KIND: MESSAGE for a place given by its line and column,
// then (with `source`) the line it is on and `carets` carets under it.
void print_located(std::FILE* out, const std::string& path, const TextBuffer& text,
                   uint16_t position, SourcePlace place, unsigned carets, std::string_view kind,
                   std::string_view message, bool source);

// Loads and compiles a file's bytes with the case tables of code page 437.
// Returns 0 on success, 1 after a compile error, 2 when the bytes are too
// many for a text; the errors are printed to standard error.
int compile_source(const std::string& path, std::vector<uint8_t>& bytes, TextBuffer& text,
                   Compiler& compiler);

// compile_source of the file read; 2 when it cannot be read.
int compile_file(const std::string& path, TextBuffer& text, Compiler& compiler);

}  // namespace brimo::brimoc
