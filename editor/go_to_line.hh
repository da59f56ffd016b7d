#pragma once
// Alt-G: go to a line. A box asks for the line, or LINE:COLUMN as brimoc and
// the menu line give places, and the cursor goes there (the last line for a
// line beyond it, the line's end for a column beyond it). It offers the
// first error or warning of assist mode, else the cursor's line, so Alt-G
// and Enter go to what the menu line names.
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.hh"
#include "editor/editor.hh"
#include "editor/line_counter.hh"

namespace brimo {

void go_to_line(Console& console, Editor& editor);

// "12" or "12:5" (blanks around either number allowed); nothing for
// anything else, or for a line or column of 0.
std::optional<TextPlace> parse_place(std::string_view typed);
// The position of a place in the text.
uint16_t position_of(const TextBuffer& text, TextPlace place);

}  // namespace brimo
