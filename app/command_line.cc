#include "app/command_line.hh"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "brimo_version.hh"
#include "codepage/cp437.hh"
#include "files/show_file_error.hh"

namespace brimo {

using namespace std::literals;

namespace {

bool is_option_letter(char c) {
  return c == 'M' || c == 'm' || c == 'H' || c == 'h' || c == '?';
}

// Where the options at the end of a path argument begin: before a run of
// "/" and an option letter, and a "/" that ends the argument.
size_t trailing_options(std::string_view argument) {
  size_t start = argument.size();
  if (start > 0 && argument[start - 1] == '/') --start;
  while (start >= 2 && argument[start - 2] == '/' && is_option_letter(argument[start - 1]))
    start -= 2;
  return start;
}

// The argument as the console can show it: printable ASCII and the
// characters of the code page as they are, other bytes as \xHH and other
// characters as \uHHHH.
std::string shown_argument(std::string_view argument) {
  std::string shown;
  char hex[12];
  while (!argument.empty()) {
    const codepage::Utf8Char ch = codepage::utf8_decode(argument);
    if (ch.length == 0) {
      std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(argument.front())));
      shown += hex;
      argument.remove_prefix(1);
      continue;
    }
    argument.remove_prefix(ch.length);
    if (ch.code_point >= 0x20 && ch.code_point < 0x7F) {
      shown += char(ch.code_point);
    } else if (std::optional<uint8_t> b = codepage::cp437_byte(ch.code_point);
               b && ch.code_point >= 0x80) {
      shown += char(*b);
    } else {
      std::snprintf(hex, sizeof hex, ch.code_point < 0x80 ? "\\x%02X" : "\\u%04X",
                    unsigned(ch.code_point));
      shown += hex;
    }
  }
  return shown;
}

// Why an argument cannot be taken, or empty.
std::string refusal(std::string_view argument) {
  for (std::string_view rest = argument; !rest.empty();) {
    const codepage::Utf8Char ch = codepage::utf8_decode(rest);
    if (ch.length == 0) {
      return "brimo cannot take the argument \"" + shown_argument(argument) +
             "\": it is not UTF-8.";
    }
    rest.remove_prefix(ch.length);
  }
  std::string in_code_page;
  if (!codepage::cp437_from_utf8(argument, in_code_page)) {
    return "brimo cannot take the argument \"" + shown_argument(argument) +
           "\": names are held in code page 437, which lacks a character of it.";
  }
  return {};
}

}  // namespace

CommandLine make_command_line(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    if (std::string why = refusal(argv[i]); !why.empty()) {
      line.refused = std::move(why);
      line.tail.push_back('\r');
      return line;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line.tail += ' ';
    // Arguments come in UTF-8, as the terminal and the disk hold names; the
    // program takes its names in code page 437.
    std::string in_code_page;
    codepage::cp437_from_utf8(argv[i], in_code_page);
    const std::string_view argument = in_code_page;
    if (argument.starts_with('/') && argument.find('/', 1) == std::string_view::npos) {
      line.tail += argument;
      continue;
    }
    const size_t options = trailing_options(argument);
    std::string_view path = argument.substr(0, options);
    // A long path names its file from the file's own directory, so that the
    // name fits; the directory stays as typed, its last separator included.
    if (path.size() > kMaxCommandName) {
      const size_t last = path.find_last_of("/\\");
      if (last != std::string_view::npos && last + 1 < path.size()) {
        line.directory = std::string(path.substr(0, last + 1));
        path.remove_prefix(last + 1);
      }
    }
    // "\" is the separator the file names take, so "examples/blink.bas" is
    // one name and not a name followed by options.
    for (char c : path) line.tail += c == '/' ? '\\' : c;
    line.tail += argument.substr(options);
  }
  if (line.tail.size() > 127) line.tail.resize(127);
  line.tail += '\r';
  return line;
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
      screen.request_mono();
      i += 2;
    } else {
      if (have_name) return false;
      have_name = true;
      files.load_at_start = true;
      size_t length = 0;
      bool has_extension = false;
      for (c = at(i); c != ' ' && c >= 32 && c != '/'; c = at(++i)) {
        if (length == kMaxCommandName) return false;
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
  console.print_text("\r\n===== BASIC Brimo v" BRIMO_VERSION
                     "  [/h for help]\r\n"
                     "===== brimo workbench, copyright (c) 2026 the brimo developers\r\n"
                     "===== Module link: ");
  for (char c : link_notice) {
    uint8_t b = uint8_t(c);
    // The notice is shown as it is, without control bytes.
    if (b >= 32) console.put_char(b);
  }
  console.print_text("\r\n\r\n");
}

void print_usage(Console& console) {
  console.print_text(
      "\r\nCommand options: {filename{.???}} {/M}\r\n\r\n"
      "       filename = load filename.BAS\r\n"
      "   filename.??? = load filename.???\r\n"
      "             /M = monochrome mode\r\n\r\n");
}

void print_refusal(Console& console, std::string_view refused) {
  console.print_text("\r\n");
  console.print_text(refused);
  console.print_text("\r\n\r\n");
}

void print_directory_error(Console& console, uint16_t code, std::string_view directory) {
  console.print_text("\r\n");
  console.print_text(file_error_message(code).text);
  console.print_text(": ");
  // Every byte shows as its glyph on the console; none is a control there.
  for (char c : directory) console.put_char(uint8_t(c));
  console.print_text("\r\n\r\n");
}

}  // namespace brimo
