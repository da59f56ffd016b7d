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
    EXPECT_EQ(c.fg.indexed.idx, nearest_xterm256(vga_rgb(uint8_t(a & 15)))) << "attr " << a;
    // Bit 7 is a bright background, never a blink.
    EXPECT_EQ(c.bg.indexed.idx, nearest_xterm256(vga_rgb(uint8_t(a >> 4)))) << "attr " << a;
    EXPECT_EQ(c.attrs.blink, 0u) << a;
    EXPECT_EQ(term.glyph(a / 64, a % 64), U'X');
  }
  // Brown is the VGA's, not dark yellow; the cursor colours of the editor.
  EXPECT_EQ(nearest_xterm256(vga_rgb(6)), 130);
  EXPECT_EQ(term.cell(0, 0x31).fg.indexed.idx, nearest_xterm256(0x0000AA));
  EXPECT_EQ(term.cell(0, 0x31).bg.indexed.idx, nearest_xterm256(0x00AAAA));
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
    EXPECT_EQ(rgb(c.fg), terminal_colour(uint8_t(a & 15), ColourDepth::Direct)) << "attr " << a;
    EXPECT_EQ(rgb(c.bg), terminal_colour(uint8_t(a >> 4), ColourDepth::Direct)) << "attr " << a;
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
    EXPECT_EQ(c.fg.indexed.idx, pc_to_ansi(uint8_t(a & 15))) << "attr " << a;
    EXPECT_EQ(c.bg.indexed.idx, pc_to_ansi(uint8_t(a >> 4))) << "attr " << a;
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
    EXPECT_EQ(c.fg.indexed.idx, want[i].fg) << i;
    EXPECT_EQ(c.bg.indexed.idx, want[i].bg) << i;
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

// The editor's text colour as the terminal's default colours: every cell shows
// the colour it showed before, and the terminal gets its own colours back.
TEST(TerminalScreen, DefaultColoursShowEveryCellAsBefore) {
  struct Setup {
    const char* term;
    bool utf8;
  } setups[] = {{"xterm-256color", true}, {"xterm-256color", false}, {"xterm-direct2", true}};
  for (const Setup& s : setups) {
    HeadlessTerminal term(s.term, kCols, kRows, s.utf8, /*colour_answers=*/true);
    if (!term.started()) continue;  // no xterm-direct2 description
    ColourDepth depth = term.renderer.depth();
    ASSERT_EQ(depth, s.term[6] == 'd' ? ColourDepth::Direct : ColourDepth::Palette256);
    ASSERT_TRUE(term.adopt_default_colours(0x13)) << s.term;
    EXPECT_EQ(term.default_fg(), shown_rgb(3, depth)) << s.term;
    EXPECT_EQ(term.default_bg(), shown_rgb(1, depth)) << s.term;
    // All 256 attributes, without UTF-8 too, where pair 0 and 255 pairs
    // must hold every combination.
    Grid g;
    for (int a = 0; a < 256; ++a) g.at(a / 64, a % 64) = platform::Cell{'X', uint8_t(a)};
    term.show(g.data(), kCols, kRows);
    for (int a = 0; a < 256; ++a) {
      int r = a / 64, c = a % 64;
      EXPECT_EQ(term.shown_fg(r, c), shown_rgb(uint8_t(a & 15), depth)) << s.term << " attr " << a;
      EXPECT_EQ(term.shown_bg(r, c), shown_rgb(uint8_t(a >> 4), depth)) << s.term << " attr " << a;
      EXPECT_EQ(term.glyph(r, c), U'X');
    }
    // The edit text really is in the default colours, and costs no colour
    // change: typing into it sends no SGR for the new character.
    VTermScreenCell edit = term.cell(0, 0x13);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&edit.fg) && VTERM_COLOR_IS_DEFAULT_BG(&edit.bg));
    for (int c = 0; c < kCols; ++c) g.at(10, c) = platform::Cell{'e', 0x13};
    term.show(g.data(), kCols, kRows);
    g.at(10, 40).ch = 'Z';
    term.show(g.data(), kCols, kRows);
    EXPECT_EQ(term.last_output().find("\x1b[3"), std::string::npos) << s.term;
    EXPECT_EQ(term.last_output().find("\x1b[4"), std::string::npos) << s.term;
    EXPECT_EQ(term.glyph(10, 40), U'Z');
    EXPECT_EQ(term.shown_bg(10, 40), shown_rgb(1, depth));
    // At the end the terminal's colours are its own again.
    EXPECT_FALSE(term.default_colours_initial());
    term.renderer.stop();
    term.play();
    EXPECT_TRUE(term.default_colours_initial()) << s.term;
  }
}

TEST(TerminalScreen, CrashBytesGiveTheDefaultColoursBack) {
  HeadlessTerminal term("xterm-256color", kCols, kRows, true, /*colour_answers=*/true);
  ASSERT_TRUE(term.adopt_default_colours(0x13));
  Grid g;
  term.show(g.data(), kCols, kRows);
  EXPECT_FALSE(term.default_colours_initial());
  term.feed(term.renderer.restore_bytes());
  EXPECT_TRUE(term.default_colours_initial());
}

TEST(TerminalScreen, TerminalWithoutDefaultColoursKeepsItsOwn) {
  // It answers only the device attributes: no long wait, palette indexes as
  // always.
  HeadlessTerminal term("xterm-256color", kCols, kRows);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(term.adopt_default_colours(0x13));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(term.default_colours_initial());
  Grid g;
  g.at(0, 0) = platform::Cell{'a', 0x13};
  term.show(g.data(), kCols, kRows);
  VTermScreenCell c = term.cell(0, 0);
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&c.fg));
  EXPECT_EQ(c.fg.indexed.idx, nearest_xterm256(vga_rgb(3)));
  EXPECT_EQ(c.bg.indexed.idx, nearest_xterm256(vga_rgb(1)));
  term.renderer.stop();
  EXPECT_EQ(term.output().find("\x1b]110", term.output().rfind("\x1b[c")), std::string::npos);
  // Fewer colours are never asked for.
  for (const char* name : {"xterm-16color", "xterm", "xterm-mono"}) {
    HeadlessTerminal small(name, kCols, kRows, true, /*colour_answers=*/true);
    if (!small.started()) continue;
    small.play();
    size_t before = small.output().size();
    EXPECT_FALSE(small.adopt_default_colours(0x13)) << name;
    EXPECT_EQ(small.output().size(), before) << name;
  }
}

}  // namespace
}  // namespace brimo::terminal
