#pragma once
// How brimoc shows text on the user's terminal: nothing that it prints from
// a file, an argument or a running program can act as a terminal control.
// DEBUG rows and SEROUT bytes come out as brimo shows them (glyphs of the
// PC character set, in UTF-8 or as ASCII stand-ins), or as their bytes for
// scripts that ask for them.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "link/debug_text.hh"

namespace brimo::brimoc {

// Whether the locale's character set is UTF-8; the locale is taken from the
// environment on the first call.
bool utf8_locale();

// Text from outside (a file name, an argument) as it is printed: control
// bytes, and bytes that are not part of a UTF-8 character (in a locale
// without UTF-8, every byte from 0x80), become \xNN.
std::string shown(std::string_view text);

enum class RowForm {
  Glyphs,  // as the window shows it: UTF-8 in a UTF-8 locale, else ASCII stand-ins
  Raw,     // the bytes as they are
};

// One DEBUG row and a line end; trailing blanks are left out.
void print_debug_row(std::FILE* out, std::span<const uint8_t, DebugText::kColumns> row,
                     RowForm form);

// The bytes a program sends with SEROUT, written as they come. As glyphs
// they read as the Module window shows them: CR, LF, CR LF and LF CR each
// end a line, and every other byte is its glyph, as in a DEBUG row.
class SerialOutput {
 public:
  SerialOutput(std::FILE* out, RowForm form) : out_(out), form_(form) {}
  void put(uint8_t byte);
  // Whether what was written so far ends with a line end (or is nothing).
  bool at_line_start() const { return !open_; }
  // As glyphs, ends a line left open, so that what follows starts a line.
  void finish();

 private:
  std::FILE* out_;
  RowForm form_;
  bool open_ = false;     // written text has no line end after it yet
  uint8_t unpaired_ = 0;  // the line end just written, while its pair may follow
};

}  // namespace brimo::brimoc
