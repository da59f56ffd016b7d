#pragma once
// Code page 437, the PC character set, as text outside the program holds it:
// the Unicode glyph of every byte (control bytes included, since the PC shows
// them as glyphs), ASCII stand-ins for places without Unicode, the way back
// from a Unicode character to its byte, and text converted between the code
// page and UTF-8 (file names, arguments, output of the tools). The terminal,
// the file services and brimoc all take their glyphs from here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brimo::codepage {

// The Unicode code point that shows the byte's glyph.
char32_t cp437_glyph(uint8_t byte);

// The nearest printable ASCII character (0x20 to 0x7E).
char cp437_ascii(uint8_t byte);

// The byte that holds a character, or nothing when the code page has no such
// character. Only printable characters map: the glyphs of the control bytes
// are shown but never stand for their bytes.
std::optional<uint8_t> cp437_byte(char32_t code_point);

// The UTF-8 form of a code point below 0x10000 (one to three bytes); returns
// the number of bytes written to out.
size_t utf8_encode(char32_t code_point, char* out);

// The character at the front of UTF-8 bytes: its code point and its length in
// bytes, or length 0 when the bytes do not begin with a well-formed character
// (a stray continuation byte, a cut-off or overlong sequence, a surrogate).
struct Utf8Char {
  char32_t code_point = 0;
  size_t length = 0;
};
Utf8Char utf8_decode(std::string_view bytes);

// Text in the code page as UTF-8: bytes below 0x80 stand for themselves, the
// others become the UTF-8 form of their glyph.
std::string utf8_from_cp437(std::string_view bytes);

// UTF-8 text in the code page: ASCII stands for itself, other characters
// become their bytes. A character the code page does not hold, and a byte
// that is not part of a well-formed UTF-8 character, becomes "?"; the result
// says whether every character had its byte.
bool cp437_from_utf8(std::string_view utf8, std::string& out);

}  // namespace brimo::codepage
