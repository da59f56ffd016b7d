#include "app/command_line.hh"

#include <algorithm>

#include "codepage/cp437.hh"

namespace brimo {

using namespace std::literals;

std::string make_command_tail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    // Arguments come in UTF-8, as the terminal and the disk hold names; the
    // program takes its names in code page 437 (a character without a byte
    // there becomes "?", a name no file has).
    std::string in_code_page;
    codepage::cp437_from_utf8(argv[i], in_code_page);
    std::string_view argument = in_code_page;
    // An argument that begins with "/" and holds no other "/" is an option
    // ("/M", "/h"). In any other argument "/" separates directories, as it
    // does in every path given to a program here: it goes into the tail as
    // "\", which the file names take as the same separator, so that
    // "examples/blink.bas" or "/home/me/prog" is a name, not a name and an option.
    const bool option =
        argument.starts_with('/') && argument.find('/', 1) == std::string_view::npos;
    for (char c : argument) tail += (c == '/' && !option) ? '\\' : c;
  }
  if (tail.size() > 127) tail.resize(127);
  tail += '\r';
  return tail;
}

bool parse_command_line(std::string_view tail, const CaseTables& cases, FileState& files,
                        Screen& screen) {
  // Past the tail's end reads as its CR, so a tail without one still ends.
  auto at = [&](size_t i) { return cases.to_upper(i < tail.size() ? uint8_t(tail[i]) : '\r'); };
  bool have_name = false;
  size_t i = 0;
  for (;;) {
    uint8_t c = at(i);
    if (c == ' ') {
      ++i;
    } else if (c < 32) {
      return true;
    } else if (c == '/') {
      if (at(i + 1) != 'M') return false;
      screen.mono_requested = true;
      i += 2;
    } else {
      if (have_name) return false;
      have_name = true;
      files.load_at_start = true;
      size_t length = 0;
      bool has_extension = false;
      for (c = at(i); c != ' ' && c >= 32 && c != '/'; c = at(++i)) {
        if (length == 28) return false;
        if (length > 0 && c == '.') has_extension = true;
        files.file_name[length++] = c;
      }
      if (!has_extension) {
        for (char e : ".BAS"sv) files.file_name[length++] = uint8_t(e);
      }
      std::fill(files.file_name.begin() + length, files.file_name.end(), 0);
    }
  }
}

void print_banner(Console& console, std::string_view link_notice) {
  console.print_inline(
      "`===== BASIC Brimo v1.2  [/h for help]`"
      "===== brimo workbench, copyright (c) 2026 the brimo developers`"
      "===== Module link: ~"sv);
  for (char c : link_notice) {
    uint8_t b = uint8_t(c);
    // The notice is shown as it is; bytes with a meaning inside texts are left out.
    if (b >= 32 && b != '~' && b != '`' && b < 0xE0) console.put_char(b);
  }
  console.print_inline("``~"sv);
}

void print_usage(Console& console) {
  console.print_inline(
      "`Command options: {filename{.???}} {/M}``"
      "       filename = load filename.BAS`"
      "   filename.??? = load filename.???`"
      "             /M = monochrome mode``~"sv);
}

}  // namespace brimo
