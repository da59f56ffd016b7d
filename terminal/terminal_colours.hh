#pragma once
// The 16 colours of the PC text modes on a terminal. PC colour numbers put
// blue at bit 0 and red at bit 2, ANSI numbers the other way round; the VGA
// palette gives each colour its RGB value (brown, colour 6, is not dark
// yellow), which terminals with 256 or direct colours can show exactly or
// nearly, while an 8-colour terminal gets the nearest of its eight.
#include <array>
#include <cstdint>
#include <vector>

namespace brimo::terminal {

// How many colours the terminal can show.
enum class ColourDepth { Mono, Eight, Sixteen, Palette256, Direct };

// The VGA palette's RGB value (0xRRGGBB) of a PC colour 0 to 15.
uint32_t vga_rgb(uint8_t pc_colour);

// The ANSI colour number (0 to 15) of a PC colour.
uint8_t pc_to_ansi(uint8_t pc_colour);

// The colour number to give the terminal for a PC colour at the depth: an
// ANSI number for 8 and 16 colours, an xterm 256-colour index for 256, a
// 0xRRGGBB value for direct colour (black and blue one step greener, since
// such terminals read the numbers below 256 as palette indexes).
uint32_t terminal_colour(uint8_t pc_colour, ColourDepth depth);

// The index of the xterm 256-colour palette nearest to an RGB value (from the
// 6x6x6 cube and the grey ramp, which no theme redefines).
uint8_t nearest_xterm256(uint32_t rgb);

// The RGB value of an xterm 256-colour index from 16 up (the cube and the
// grey ramp); below 16, xterm's own choice for the ANSI colours.
uint32_t xterm256_rgb(uint8_t index);

// The RGB value that a PC colour shows as at 256 or direct colours: the
// palette entry that terminal_colour names, or the direct value itself.
uint32_t shown_rgb(uint8_t pc_colour, ColourDepth depth);

// The contrast of two colours as WCAG 2 measures it: from 1 (the same
// lightness) to 21 (black and white).
double contrast_ratio(uint32_t rgb_a, uint32_t rgb_b);

// The attribute pairs a program draws with, as it wants them kept. The
// specified pairs come in groups of the pairs that are seen together (one
// window's, one screen's), in order of importance; a pair may stand in
// several groups. The program's own pairs are those whose colours are its
// own choice rather than specified.
struct ColourPairs {
  std::vector<std::vector<uint8_t>> specified;
  std::vector<uint8_t> own;
};

// How a pair shows on a terminal of eight or sixteen colours: ANSI colour
// numbers, and at eight colours whether the foreground is bright (bold).
struct PairLook {
  uint8_t fg = 7, bg = 0;
  bool bold = false;
  friend bool operator==(const PairLook&, const PairLook&) = default;
};

// The colour a look's foreground shows as in xterm's palette, at eight
// colours with bold as bright, as xterm and most such terminals draw it.
uint32_t xterm_foreground(const PairLook& look, ColourDepth depth);

// The looks of all 256 attributes at eight or sixteen colours. Each takes
// the terminal's colours of its PC colours (at eight colours a bright
// foreground bold, if bold shows with colours; a bright colour on the dark
// form of itself the contrasting white or black instead). A specified pair
// does so unless that gives less contrast than the pair has on the PC's
// palette (up to 4.5:1, where text reads well) or the look of another pair
// seen with it; then it takes the nearest look on the same background that
// keeps the contrast and stays apart from those pairs: for a colour the
// nearest in hue, then in lightness; for black, grey or white a grey one
// first. Specified pairs are placed group by group in order.
std::array<PairLook, 256> pair_looks(ColourDepth depth, const ColourPairs& pairs,
                                     bool bold_with_colours);

// How an attribute shows on a terminal without colours: the monochrome
// adapter's reading of the attribute byte.
struct MonoLook {
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool hidden = false;
};
MonoLook mono_look(uint8_t attr);

}  // namespace brimo::terminal
