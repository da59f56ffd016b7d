#pragma once
// The PC character set as a terminal shows it: the glyphs, stand-ins and the
// way back from typed characters come from the code page itself; a terminal
// without UTF-8 also has its line-drawing set.
#include <cstdint>

#include "codepage/cp437.hh"

namespace brimo::terminal {

using codepage::cp437_ascii;
using codepage::cp437_byte;
using codepage::cp437_glyph;

// Without UTF-8: the letter of the terminal's line-drawing set (as terminfo's
// acsc names it, e.g. 'q' for a horizontal line) for frames, arrows, shades
// and a few symbols, or 0 when the byte has no line-drawing form.
char cp437_line_drawing(uint8_t byte);

}  // namespace brimo::terminal
