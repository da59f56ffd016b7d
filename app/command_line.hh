#pragma once
// The command line: the tail made from the arguments, its parsing, and the
// banner and command options printed on the console.
#include <string>
#include <string_view>

#include "console/console.hh"
#include "console/file_state.hh"

namespace brimo {

// The command tail: the arguments joined by single spaces, cut at 127
// characters, ended by CR. A "/" inside a path argument becomes "\". The
// arguments' UTF-8 becomes code page 437.
std::string make_command_tail(int argc, const char* const* argv);

// Fills file_name, load_at_start and mono_requested; false on a command-line error.
bool parse_command_line(std::string_view tail, const CaseTables& cases, FileState& files,
                        Screen& screen);

// Both print through put_char while the display is still the console.
void print_banner(Console& console, std::string_view link_notice);
void print_usage(Console& console);

}  // namespace brimo
