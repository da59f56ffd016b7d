#pragma once
// Lines of the text by number: where a line starts, and the line and column
// of a position, counted once and then carried along as the cursor moves
// and the text changes after the line it is on.
#include <cstdint>

#include "editor/text_buffer.hh"

namespace brimo {

// Both from 1; a column counts characters, a TAB as one (as the compiler's
// messages and brimoc count them).
struct TextPlace {
  uint32_t line = 1;
  uint32_t column = 1;
};

// The line ends (separators) in the positions from `from` up to `to`.
uint32_t count_line_ends(const TextBuffer& text, uint16_t from, uint16_t to);
// Where line `line` starts; the last line's start for a line beyond it.
uint16_t line_position(const TextBuffer& text, uint32_t line);
// The line and column of a position, counted from the text's start.
TextPlace place_of(const TextBuffer& text, uint16_t p);

class LineCounter {
 public:
  // The place of p. `unchanged_below` is a position below which nothing of
  // the text changed since the last call (the text's change mark before it
  // is cleared), so that a line start found then still counts the same.
  TextPlace place(const TextBuffer& text, uint16_t p, uint16_t unchanged_below);

 private:
  bool known_ = false;
  uint32_t revision_ = 0;
  uint16_t line_start_ = 0;
  uint32_t line_ = 1;
};

}  // namespace brimo
