#pragma once
// How brimoc shows text on the user's terminal: nothing that it prints from
// a file, an argument or a running program can act as a terminal control.
// DEBUG rows come out as the DEBUG window shows them (glyphs of the PC
// character set, in UTF-8 or as ASCII stand-ins), or as their bytes for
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

}  // namespace brimo::brimoc
