#pragma once
// What the locale's character set means for the terminal: whether glyphs go
// out as UTF-8, how typed bytes arrive, and the code page the program uses.
#include <cstdint>
#include <string>

#include "terminal/key_decoder.hh"

namespace brimo::terminal {

struct TerminalCharset {
  bool utf8 = false;
  InputCharset input = InputCharset::Ascii;
  uint16_t code_page = 437;
};

// From the name of the locale's character set (nl_langinfo(CODESET)): IBM437,
// CP850, IBM-852 and the like name the code page; every other set, UTF-8
// included, leaves 437.
TerminalCharset terminal_charset(const std::string& codeset);

// Why the terminal cannot show the program's screen, or empty: standard input
// or output not a terminal, no usable description of the terminal type, a
// size below 64 x 16.
std::string terminal_problem(int in_fd, int out_fd, const char* term, int columns, int rows);

inline constexpr int kMinColumns = 64;
inline constexpr int kMinRows = 16;

}  // namespace brimo::terminal
