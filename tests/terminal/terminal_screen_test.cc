// What a terminal shows of the cell grid: the renderer's output played back
// through libvterm, checked cell by cell.
#include "terminal/terminal_screen.hh"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "headless_terminal.hh"
#include "terminal/cp437.hh"
#include "terminal/terminal_colours.hh"

namespace brimo::terminal {
namespace {

constexpr int kCols = 80, kRows = 25;

struct Grid {
  std::vector<platform::Cell> cells =
      std::vector<platform::Cell>(kCols * kRows, platform::Cell{0x20, 0x07});
  platform::Cell& at(int r, int c) { return cells[size_t(r) * kCols + size_t(c)]; }
  const platform::Cell* data() const { return cells.data(); }
};

// Every byte once, in rows of 64 from row 2 on, column 8 on.
Grid all_bytes(uint8_t attr) {
  Grid g;
  for (int b = 0; b < 256; ++b) g.at(2 + b / 64, 8 + b % 64) = platform::Cell{uint8_t(b), attr};
  return g;
}

bool is_bold(const VTermScreenCell& c) {
  return c.attrs.bold != 0;
}

TEST(TerminalScreen, EveryByteShowsItsGlyphAndNoControlLeaks) {
  HeadlessTerminal term("xterm-256color", kCols, kRows);
  ASSERT_TRUE(term.started());
  Grid g = all_bytes(0x1E);
  g.at(24, 79) = platform::Cell{0x0D, 0x1E};  // the last cell too: no scroll, no line end
  term.show(g.data(), kCols, kRows);
  for (int b = 0; b < 256; ++b) {
    int r = 2 + b / 64, c = 8 + b % 64;
    char32_t want = b == 0 ? U' ' : cp437_glyph(uint8_t(b));
    EXPECT_EQ(term.glyph(r, c), want) << "byte 0x" << std::hex << b;
    EXPECT_EQ(term.cell(r, c).width, 1) << "byte 0x" << std::hex << b;
  }
  // The cells around the table are untouched: nothing moved the output.
  for (int r = 0; r < kRows; ++r) {
    EXPECT_EQ(term.glyph(r, 7), U' ') << r;
    EXPECT_EQ(term.glyph(r, 72), U' ') << r;
  }
  EXPECT_EQ(term.glyph(24, 79), cp437_glyph(0x0D));
  // The only control bytes sent are escape sequences, carriage returns and
  // backspaces that position the cursor: no BEL, no tab, no form feed.
  for (char ch : term.output()) {
    uint8_t b = uint8_t(ch);
    EXPECT_FALSE(b == 0x07 || b == 0x09 || b == 0x0C || b == 0x0E || b == 0x0F || b == 0x00)
        << "control byte 0x" << std::hex << int(b);
  }
}

TEST(TerminalScreen, VgaPaletteOn256Colours) {
  HeadlessTerminal term("xterm-256color", kCols, kRows);
  Grid g;
  for (int a = 0; a < 256; ++a) g.at(a / 64, a % 64) = platform::Cell{'X', uint8_t(a)};
  term.show(g.data(), kCols, kRows);
  for (int a = 0; a < 256; ++a) {
    VTermScreenCell c = term.cell(a / 64, a % 64);
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&c.fg)) << a;
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&c.bg)) << a;
    EXPECT_EQ(term.shown_fg(a / 64, a % 64), shown_rgb(uint8_t(a & 15), ColourDepth::Palette256))
        << "attr " << a;
    // Bit 7 is a bright background, never a blink.
    EXPECT_EQ(term.shown_bg(a / 64, a % 64), shown_rgb(uint8_t(a >> 4), ColourDepth::Palette256))
        << "attr " << a;
    EXPECT_EQ(c.attrs.blink, 0u) << a;
    EXPECT_EQ(term.glyph(a / 64, a % 64), U'X');
  }
  // Brown is the VGA's, not dark yellow; the cursor colours of the editor.
  EXPECT_EQ(nearest_xterm256(vga_rgb(6)), 130);
  EXPECT_EQ(term.shown_fg(0, 0x31), xterm256_rgb(nearest_xterm256(0x0000AA)));
  EXPECT_EQ(term.shown_bg(0, 0x31), xterm256_rgb(nearest_xterm256(0x00AAAA)));
}

TEST(TerminalScreen, ExactVgaColoursOnDirectColour) {
  // The form of xterm-direct that libvterm reads (no colour-space field).
  HeadlessTerminal term("xterm-direct2", kCols, kRows);
  if (!term.started()) GTEST_SKIP() << "no xterm-direct2 description";
  ASSERT_EQ(term.renderer.depth(), ColourDepth::Direct);
  Grid g;
  for (int a = 0; a < 256; ++a) g.at(a / 64, a % 64) = platform::Cell{'X', uint8_t(a)};
  term.show(g.data(), kCols, kRows);
  auto rgb = [](const VTermColor& c) {
    return uint32_t(c.rgb.red) << 16 | uint32_t(c.rgb.green) << 8 | c.rgb.blue;
  };
  for (uint8_t pc = 0; pc < 16; ++pc) {
    uint32_t sent = terminal_colour(pc, ColourDepth::Direct);
    EXPECT_EQ(sent & 0xFF00FF, vga_rgb(pc) & 0xFF00FF) << int(pc);
    EXPECT_LE(((sent >> 8) & 0xFF) - ((vga_rgb(pc) >> 8) & 0xFF), 1u) << int(pc);
    EXPECT_GE(sent, 0x100u) << int(pc);
  }
  for (int a = 0; a < 256; ++a) {
    VTermScreenCell c = term.cell(a / 64, a % 64);
    ASSERT_TRUE(VTERM_COLOR_IS_RGB(&c.fg)) << a;
    ASSERT_TRUE(VTERM_COLOR_IS_RGB(&c.bg)) << a;
    // Black and blue are one step greener, so that no palette index is sent.
    EXPECT_EQ(rgb(c.attrs.reverse ? c.bg : c.fg),
              terminal_colour(uint8_t(a & 15), ColourDepth::Direct))
        << "attr " << a;
    EXPECT_EQ(rgb(c.attrs.reverse ? c.fg : c.bg),
              terminal_colour(uint8_t(a >> 4), ColourDepth::Direct))
        << "attr " << a;
  }
}

TEST(TerminalScreen, AnsiNumbersOnSixteenColours) {
  HeadlessTerminal term("xterm-16color", kCols, kRows);
  if (!term.started()) GTEST_SKIP() << "no xterm-16color description";
  ASSERT_EQ(term.renderer.depth(), ColourDepth::Sixteen);
  Grid g;
  for (int a = 0; a < 256; ++a) g.at(a / 64, a % 64) = platform::Cell{'X', uint8_t(a)};
  term.show(g.data(), kCols, kRows);
  // PC blue (1) is ANSI 4, PC red (4) is ANSI 1, PC brown (6) ANSI 3.
  EXPECT_EQ(pc_to_ansi(1), 4);
  EXPECT_EQ(pc_to_ansi(4), 1);
  EXPECT_EQ(pc_to_ansi(6), 3);
  EXPECT_EQ(pc_to_ansi(9), 12);
  for (int a = 0; a < 256; ++a) {
    VTermScreenCell c = term.cell(a / 64, a % 64);
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&c.fg)) << a;
    const VTermColor& fg = c.attrs.reverse ? c.bg : c.fg;
    const VTermColor& bg = c.attrs.reverse ? c.fg : c.bg;
    EXPECT_EQ(fg.indexed.idx, pc_to_ansi(uint8_t(a & 15))) << "attr " << a;
    EXPECT_EQ(bg.indexed.idx, pc_to_ansi(uint8_t(a >> 4))) << "attr " << a;
  }
}

TEST(TerminalScreen, NearestOfEightWithBoldForBright) {
  HeadlessTerminal term("xterm", kCols, kRows);
  ASSERT_EQ(term.renderer.depth(), ColourDepth::Eight);
  Grid g;
  g.at(0, 0) = platform::Cell{'a', 0x13};  // cyan on blue
  g.at(0, 1) = platform::Cell{'b', 0x1B};  // light cyan on blue: cyan, bold
  g.at(0, 2) = platform::Cell{'c', 0x7E};  // yellow on light grey: brown, bold
  g.at(0, 3) = platform::Cell{'d', 0xB9};  // light blue on light cyan: blue on cyan
  g.at(0, 4) = platform::Cell{'e', 0x7F};  // white on light grey would vanish: black
  g.at(0, 5) = platform::Cell{'f', 0x78};  // dark grey on light grey: black, bold, unlike e
  g.at(0, 6) = platform::Cell{'g', 0x4C};  // light red on red: white
  term.show(g.data(), kCols, kRows);
  struct Want {
    int fg, bg;
    bool bold;
  } want[] = {{6, 4, false}, {6, 4, true}, {3, 7, true}, {4, 6, true},
              {0, 7, false}, {0, 7, true}, {7, 1, false}};
  for (int i = 0; i < 7; ++i) {
    VTermScreenCell c = term.cell(0, i);
    EXPECT_EQ((c.attrs.reverse ? c.bg : c.fg).indexed.idx, want[i].fg) << i;
    EXPECT_EQ((c.attrs.reverse ? c.fg : c.bg).indexed.idx, want[i].bg) << i;
    EXPECT_EQ(is_bold(c), want[i].bold) << i;
  }
}

TEST(TerminalScreen, MonochromeSetAsNormalBoldReverse) {
  HeadlessTerminal term("xterm-mono", kCols, kRows);
  ASSERT_EQ(term.renderer.depth(), ColourDepth::Mono);
  Grid g;
  g.at(0, 0) = platform::Cell{'n', 0x07};
  g.at(0, 1) = platform::Cell{'b', 0x0F};
  g.at(0, 2) = platform::Cell{'r', 0x70};
  term.show(g.data(), kCols, kRows);
  VTermScreenCell n = term.cell(0, 0), b = term.cell(0, 1), r = term.cell(0, 2);
  EXPECT_FALSE(is_bold(n));
  EXPECT_EQ(n.attrs.reverse, 0u);
  EXPECT_TRUE(is_bold(b));
  EXPECT_EQ(b.attrs.reverse, 0u);
  EXPECT_FALSE(is_bold(r));
  EXPECT_EQ(r.attrs.reverse, 1u);
  EXPECT_EQ(term.glyph(0, 2), U'r');
}

TEST(TerminalScreen, OnlyChangedCellsGoOut) {
  HeadlessTerminal term("xterm-256color", kCols, kRows);
  Grid g = all_bytes(0x13);
  size_t first = term.show(g.data(), kCols, kRows);
  EXPECT_GT(first, 256u);
  // Nothing changed: nothing is sent.
  EXPECT_EQ(term.show(g.data(), kCols, kRows), 0u);
  // One cell changed: a few bytes, and the whole screen still matches.
  g.at(20, 40) = platform::Cell{'Z', 0x31};
  size_t one = term.show(g.data(), kCols, kRows);
  EXPECT_GT(one, 0u);
  EXPECT_LT(one, 64u) << term.last_output();
  EXPECT_EQ(term.glyph(20, 40), U'Z');
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(term.glyph(2 + b / 64, 8 + b % 64), b == 0 ? U' ' : cp437_glyph(uint8_t(b)));
}

TEST(TerminalScreen, LineDrawingAndAsciiWithoutUtf8) {
  HeadlessTerminal term("xterm", kCols, kRows, /*utf8=*/false);
  Grid g;
  const uint8_t bytes[] = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xC3, 0xB4, 0xB1,
                           0x1A, 0x1B, 0x19, 0x04, 0x82, 0x01, 0xE1, 'A',  0xDC};
  for (size_t i = 0; i < sizeof bytes; ++i) g.at(1, int(i)) = platform::Cell{bytes[i], 0x07};
  term.show(g.data(), kCols, kRows);
  // libvterm shows the line-drawing set as the box characters it stands for;
  // xterm's set has no arrows, so ncurses puts in its ASCII ones.
  const char32_t want[] = {U'┌', U'─', U'┐', U'│', U'└', U'┘', U'├', U'┤', U'▒',
                           U'>', U'<', U'v', U'◆', U'e', U'o', U'B', U'A', U'─'};
  for (size_t i = 0; i < sizeof bytes; ++i)
    EXPECT_EQ(term.glyph(1, int(i)), want[i]) << "byte 0x" << std::hex << int(bytes[i]);
  for (char ch : term.output()) EXPECT_LT(uint8_t(ch), 0x80) << "a byte above ASCII went out";
}

TEST(TerminalScreen, ResizeKeepsTheGridCutOrPadded) {
  HeadlessTerminal term("xterm-256color", kCols, kRows);
  Grid g;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) g.at(r, c) = platform::Cell{uint8_t('a' + (r + c) % 26), 0x1F};
  term.show(g.data(), kCols, kRows);
  // Smaller: the top-left part shows.
  term.renderer.resize(70, 20);
  term.resize_emulator(70, 20);
  term.show(g.data(), kCols, kRows);
  EXPECT_EQ(term.glyph(19, 69), char32_t('a' + (19 + 69) % 26));
  EXPECT_EQ(term.glyph(0, 0), U'a');
  // Larger: the grid at the top left, blank beyond it.
  term.renderer.resize(90, 30);
  term.resize_emulator(90, 30);
  term.show(g.data(), kCols, kRows);
  EXPECT_EQ(term.glyph(24, 79), char32_t('a' + (24 + 79) % 26));
  EXPECT_EQ(term.glyph(24, 80), U' ');
  EXPECT_EQ(term.glyph(29, 0), U' ');
  VTermScreenCell pad = term.cell(27, 85);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&pad.bg) || pad.bg.indexed.idx == 0 ||
              pad.bg.indexed.idx == 16);
}

}  // namespace
}  // namespace brimo::terminal
