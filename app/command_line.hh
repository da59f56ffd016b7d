#pragma once
// The command line: the tail made from the arguments, its parsing, and the
// banner and command options printed on the console.
#include <string>
#include <string_view>

#include "console/console.hh"
#include "console/file_state.hh"

namespace brimo {

// The longest file name the command line takes, before ".BAS" is added.
inline constexpr size_t kMaxCommandName = 28;

// What the arguments hand to the program: the command tail (the arguments
// joined by single spaces, cut at 127 characters, ended by CR) and the
// directory to work in, empty for the one brimo was started in. The
// arguments' UTF-8 becomes code page 437.
//
// In an argument a "/" separates directories and goes into the tail as "\",
// except where it begins options:
// - an argument that begins with "/" and holds no other "/" is options as
//   typed ("/M", "/h", "/mono");
// - at the end of any other argument, "/" followed by M, H or ? (either case)
//   is an option when it ends the argument or another such option follows
//   ("prog/m", "/m/m"); a "/" that ends the argument belongs to the options
//   too, so a name cannot end in a separator.
// A name longer than kMaxCommandName that holds a directory is split: the
// directory becomes the one to work in and the tail keeps the last part.
//
// An argument that is no UTF-8, or holds a character code page 437 has not
// got, names no file brimo can hold: it is refused, and `refused` says why
// (the tail is then empty).
struct CommandLine {
  std::string tail;
  std::string directory;
  std::string refused;
};
CommandLine make_command_line(int argc, const char* const* argv);

// Fills file_name, load_at_start and mono_requested; false on a command-line error.
bool parse_command_line(std::string_view tail, const CaseTables& cases, FileState& files,
                        Screen& screen);

// Both print through put_char while the display is still the console.
void print_banner(Console& console, std::string_view link_notice);
void print_usage(Console& console);
// Why an argument was refused (CommandLine::refused).
void print_refusal(Console& console, std::string_view refused);
// The reason the directory of a long path could not be entered, and the
// directory as it was typed.
void print_directory_error(Console& console, uint16_t code, std::string_view directory);

}  // namespace brimo
