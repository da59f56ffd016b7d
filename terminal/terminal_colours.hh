#pragma once
// The 16 colours of the PC text modes on a terminal. PC colour numbers put
// blue at bit 0 and red at bit 2, ANSI numbers the other way round; the VGA
// palette gives each colour its RGB value (brown, colour 6, is not dark
// yellow), which terminals with 256 or direct colours can show exactly or
// nearly, while an 8-colour terminal gets the nearest of its eight.
#include <cstdint>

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
