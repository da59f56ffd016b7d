#pragma once
// The PC character set as a terminal shows it: the Unicode glyph of every
// byte (control bytes included, since display cells hold glyphs, never
// controls), the stand-ins for terminals without UTF-8, and the way back from
// a typed Unicode character to its byte.
#include <cstdint>
#include <optional>

namespace brimo::terminal {

// The Unicode code point that shows the byte's glyph.
char32_t cp437_glyph(uint8_t byte);

// Without UTF-8: the letter of the terminal's line-drawing set (as terminfo's
// acsc names it, e.g. 'q' for a horizontal line) for frames, arrows, shades
// and a few symbols, or 0 when the byte has no line-drawing form.
char cp437_line_drawing(uint8_t byte);

// Without UTF-8: the nearest printable ASCII character (0x20 to 0x7E).
char cp437_ascii(uint8_t byte);

// The byte that holds a typed character, or nothing when the character set has
// no such character (then the key is dropped). Only printable characters map:
// the glyphs of the control bytes are shown but never typed.
std::optional<uint8_t> cp437_byte(char32_t code_point);

}  // namespace brimo::terminal
