#pragma once
// The one-line input field of dialogs: a fixed byte buffer shown as a row of
// cells, edited in place, left with Enter (accepted) or Esc (old content back).
//
// File-name mode upper-cases what is typed, refuses spaces and offers ".BAS"
// in an emptied field; text mode stores every character as typed and also
// takes TAB and Ctrl-Enter (stored as LF).
#include <cstdint>

#include "console/console.hh"

namespace brimo {

enum class FieldMode : uint8_t { FileName, Text };
enum class FieldResult : uint8_t { Accepted, Cancelled };

// The buffer holds `size` bytes (1 to 255) followed by one more byte that is
// always NUL, so the content stays terminated when every cell is used. The
// field starts at the output position, which is left on its first cell.
// A character typed into a full field pushes the last one out; `cut`, when
// given, tells whether that happened in an accepted edit.
FieldResult edit_field(Console& console, uint8_t* buffer, uint8_t size, FieldMode mode,
                       bool* cut = nullptr);

// Draws the field; a cursor index of `size` marks no cell.
void show_field(Console& console, const uint8_t* buffer, uint8_t size, uint8_t cursor);

}  // namespace brimo
