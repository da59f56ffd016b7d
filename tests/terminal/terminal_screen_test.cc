// What a terminal shows of the cell grid: the renderer's output played back
// through libvterm, checked cell by cell.
#include "terminal/terminal_screen.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "editor_frames.hh"
#include "fixtures/skip.hh"
#include "headless_terminal.hh"
#include "terminal/cp437.hh"
#include "terminal/terminal_colours.hh"

namespace brimo::terminal {
namespace {

constexpr int kCols = 80, kRows = 25;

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
  if (!term.started()) BRIMO_SKIP("no xterm-direct2 description");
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
  if (!term.started()) BRIMO_SKIP("no xterm-16color description");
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
  g.at(0, 0) = platform::Cell{'a', 0x13};   // cyan on blue
  g.at(0, 1) = platform::Cell{'b', 0x1B};   // light cyan on blue: cyan, bold
  g.at(0, 2) = platform::Cell{'c', 0x7E};   // yellow on light grey: brown, bold
  g.at(0, 3) = platform::Cell{'d', 0xB9};   // light blue on light cyan: blue on cyan
  g.at(0, 4) = platform::Cell{'e', 0x7F};   // white on light grey would vanish: black
  g.at(0, 5) = platform::Cell{'f', 0x78};   // dark grey on light grey: black, bold, unlike e
  g.at(0, 6) = platform::Cell{'g', 0x4C};   // light red on red: white
  g.at(0, 7) = platform::Cell{0xDB, 0x4C};  // a light red block on red: red, bold
  term.show(g.data(), kCols, kRows);
  struct Want {
    int fg, bg;
    bool bold;
  } want[] = {{6, 4, false}, {6, 4, true}, {3, 7, true},  {4, 6, true},
              {0, 7, false}, {0, 7, true}, {7, 1, false}, {1, 1, true}};
  for (int i = 0; i < 8; ++i) {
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

// Without UTF-8 the glyphs are those of the line-drawing set and ASCII: the
// frames show what one whole frame of the same cells shows.
::testing::AssertionResult shows_as_fresh(const HeadlessTerminal& term, const Grid& g,
                                          const char* name) {
  HeadlessTerminal fresh(name, g.columns, g.rows, false);
  fresh.show(g.data(), g.columns, g.rows);
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 0; c < g.columns; ++c) {
      if (term.glyph(r, c) != fresh.glyph(r, c))
        return ::testing::AssertionFailure() << "glyph at " << r << "," << c;
      if (term.shown_bg(r, c) != fresh.shown_bg(r, c))
        return ::testing::AssertionFailure() << "background at " << r << "," << c;
      if (term.glyph(r, c) != U' ' && term.shown_fg(r, c) != fresh.shown_fg(r, c))
        return ::testing::AssertionFailure() << "foreground at " << r << "," << c;
    }
  }
  return ::testing::AssertionSuccess();
}

// Editing as a user does, frame after frame, on every kind of terminal: each
// way the renderer finds to send fewer bytes (inserted and deleted
// characters, erased and repeated runs, scrolled regions, reverse video for
// the cursor) must leave exactly the cells on the screen.
struct EditingSetup {
  const char* name;
  const char* term;
  bool utf8;
};
class EditingFrames : public ::testing::TestWithParam<EditingSetup> {};

TEST_P(EditingFrames, ShowExactlyTheCells) {
  const EditingSetup& s = GetParam();
  // The standard size, an odd one, and one that changes under the frames.
  struct Size {
    int columns, rows;
    std::vector<Resize> resizes;
  } sizes[] = {{kCols, kRows, {}}, {97, 31, {}}, {kCols, kRows, {{130, 97, 31}, {260, 64, 16}}}};
  for (const Size& size : sizes) {
    for (const EditingText& text : kEditingTexts) {
      HeadlessTerminal term(s.term, size.columns, size.rows, s.utf8);
      if (!term.started()) BRIMO_SKIP("no " << s.term << " description here");
      ColourDepth depth = term.renderer.depth();
      EditorScreen ed = text.screen(size.columns, size.rows);
      auto shown = edit_randomly(ed, text.seed, 400, size.resizes, [&](const Grid& g) {
        if (g.columns != term.columns() || g.rows != term.rows()) term.resize(g.columns, g.rows);
        term.show(g.data(), g.columns, g.rows);
        auto ok = s.utf8 ? shows_grid(term, g, depth) : shows_as_fresh(term, g, s.term);
        if (!ok) ok << "\n after " << ::testing::PrintToString(term.last_output());
        return ok;
      });
      ASSERT_TRUE(shown) << s.term << " utf8 " << s.utf8 << " at " << size.columns << "x"
                         << size.rows << ", seed " << text.seed;
    }
  }
}

// Frames that change as screens change most, in every colour and glyph.
TEST_P(EditingFrames, ChangingFramesShowExactlyTheCells) {
  const EditingSetup& s = GetParam();
  for (int size : {0, 1}) {
    const int columns = size ? 97 : kCols, rows = size ? 31 : kRows;
    HeadlessTerminal term(s.term, columns, rows, s.utf8);
    if (!term.started()) BRIMO_SKIP("no " << s.term << " description here");
    ColourDepth depth = term.renderer.depth();
    Grid g = numbered_rows(columns, rows);
    auto shown = change_randomly(g, 2024, 600, [&](const Grid& next) {
      term.show(next.data(), next.columns, next.rows);
      auto ok = s.utf8 ? shows_grid(term, next, depth) : shows_as_fresh(term, next, s.term);
      if (!ok) ok << "\n after " << ::testing::PrintToString(term.last_output());
      return ok;
    });
    ASSERT_TRUE(shown) << s.term << " utf8 " << s.utf8 << " at " << columns << "x" << rows;
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalScreen, EditingFrames,
                         ::testing::Values(EditingSetup{"xterm_256", "xterm-256color", true},
                                           EditingSetup{"tmux_256", "tmux-256color", true},
                                           EditingSetup{"screen_256", "screen-256color", true},
                                           EditingSetup{"xterm_direct", "xterm-direct2", true},
                                           EditingSetup{"xterm_8", "xterm", true},
                                           EditingSetup{"xterm_mono", "xterm-mono", true},
                                           EditingSetup{"vt100", "vt100", true},
                                           EditingSetup{"xterm_256_no_utf8", "xterm-256color",
                                                        false}),
                         [](const ::testing::TestParamInfo<EditingSetup>& info) {
                           return std::string(info.param.name);
                         });

// Cursor up and down stop at the scroll region's margins wherever they
// start, inside the region or beyond it (the headless terminal stops them as
// xterm and tmux do): a move over the whole region, left set by rows that
// moved, goes another way.
TEST(TerminalScreen, CursorMovesOverAScrollRegion) {
  for (const char* type : {"xterm-256color", "tmux-256color"}) {
    HeadlessTerminal term(type, kCols, kRows);
    Grid g = numbered_rows(kCols, kRows);
    term.show(g.data(), kCols, kRows);
    // Rows 11 to 13 move down a row, and row 11 is new: a region scrolled.
    Grid moved = g;
    for (int r = 14; r >= 12; --r)
      for (int c = 0; c < kCols; ++c) moved.at(r, c) = g.at(r - 1, c);
    for (int c = 2; c < 20; ++c) moved.at(11, c) = platform::Cell{'-', 0x1E};
    term.show(moved.data(), kCols, kRows);
    ASSERT_NE(term.last_output().find("\x1b[12;15r"), std::string::npos)
        << type << ": the rows were to move in a scroll region";
    EXPECT_TRUE(shows_grid(term, moved, ColourDepth::Palette256)) << type;
    // From above the region to below it, in one column; then from below it
    // to above it, where the frame before left the cursor.
    struct Change {
      int row, col;
      char ch;
    };
    const std::vector<std::vector<Change>> frames{
        {{10, 40, 'x'}, {15, 41, 'y'}}, {{16, 41, 'z'}}, {{9, 42, 'w'}}};
    for (const auto& changes : frames) {
      for (const Change& c : changes) moved.at(c.row, c.col) = platform::Cell{uint8_t(c.ch), 0x1E};
      term.show(moved.data(), kCols, kRows);
      EXPECT_TRUE(shows_grid(term, moved, ColourDepth::Palette256))
          << type << " after " << ::testing::PrintToString(term.last_output());
    }
  }
}

// Each way of sending fewer bytes, on its own: the sequence it uses goes out,
// few bytes in all, and the screen shows the cells, the frame's black right
// column included.
TEST(TerminalScreen, EachShortcutShowsTheCells) {
  struct Case {
    const char* name;
    std::function<void(EditorScreen&)> edit;
    const char* sequence;  // what the change is made with
    size_t at_most;        // bytes
  };
  // clang-format off
  const Case cases[] = {
      {"a character typed mid-line moves the rest right",
       [](EditorScreen& e) { e.line = 1; e.col = 4; e.follow(); },
       nullptr, 0},
      {"insert character",
       [](EditorScreen& e) { e.text[1].insert(4, 1, 'x'); e.col = 5; },
       "\x1b[@", 32},
      {"delete character",
       [](EditorScreen& e) { e.text[1].erase(4, 1); },
       "\x1b[P", 40},
      {"the cursor cell in reverse video",
       [](EditorScreen& e) { e.line = 2; },
       "\x1b[7m", 30},
      {"a scroll region moved up by a line",
       [](EditorScreen& e) { e.line = 21; e.follow(); },
       "\x1b[S", 120},
      {"a scroll region moved down by a line",
       [](EditorScreen& e) { e.line = 0; e.follow(); },
       "\x1b[T", 120},
      {"rows below a new line move down",
       [](EditorScreen& e) { e.text.insert(e.text.begin() + 3, ""); e.line = 3; e.col = 0; },
       "\x1b[T", 60},
      {"erased run of blanks",
       [](EditorScreen& e) { e.text[5].assign(1, 'X'); e.line = 5; e.col = 1; },
       "X", 0},
  };
  // clang-format on
  for (const char* name : {"xterm-256color", "tmux-256color"}) {
    HeadlessTerminal term(name, kCols, kRows);
    ASSERT_TRUE(term.started());
    EditorScreen ed;
    Grid g;
    ed.draw(g);
    term.show(g.data(), kCols, kRows);
    for (const Case& c : cases) {
      c.edit(ed);
      Grid next;
      ed.draw(next);
      size_t bytes = term.show(next.data(), kCols, kRows);
      EXPECT_TRUE(shows_grid(term, next, ColourDepth::Palette256)) << name << ": " << c.name;
      if (c.sequence) {
        EXPECT_NE(term.last_output().find(c.sequence), std::string::npos)
            << name << ": " << c.name << ": " << ::testing::PrintToString(term.last_output());
      }
      if (c.at_most) {
        EXPECT_LE(bytes, c.at_most) << name << ": " << c.name;
      }
      for (int r = 0; r < kRows; ++r)
        EXPECT_EQ(term.shown_bg(r, kCols - 1), shown_rgb(0, ColourDepth::Palette256)) << r;
    }
  }
}

// The rules of the frame go out as one half block and its repetition, where
// the terminal repeats any character; inside tmux only ASCII ones are.
TEST(TerminalScreen, RepeatedGlyphsWhereTheTerminalRepeatsThem) {
  Grid g;
  for (int c = 1; c < kCols - 1; ++c) g.at(0, c) = platform::Cell{0xDC, 0x07};
  for (int c = 1; c < kCols - 1; ++c) g.at(1, c) = platform::Cell{'-', 0x07};
  const char* tmux = std::getenv("TMUX");
  std::string saved = tmux ? tmux : "";
  unsetenv("TMUX");
  {
    HeadlessTerminal term("xterm-256color", kCols, kRows);
    term.show(g.data(), kCols, kRows);
    EXPECT_NE(term.output().find("\u2584\x1b[77b"), std::string::npos);
    EXPECT_NE(term.output().find("-\x1b[77b"), std::string::npos);
    EXPECT_TRUE(shows_grid(term, g, ColourDepth::Palette256));
  }
  setenv("TMUX", "/tmp/tmux-0/default,1,0", 1);
  {
    HeadlessTerminal term("xterm-256color", kCols, kRows);
    term.show(g.data(), kCols, kRows);
    EXPECT_EQ(term.output().find("\u2584\x1b["), std::string::npos);
    EXPECT_NE(term.output().find("-\x1b[77b"), std::string::npos);
    EXPECT_TRUE(shows_grid(term, g, ColourDepth::Palette256));
  }
  if (tmux)
    setenv("TMUX", saved.c_str(), 1);
  else
    unsetenv("TMUX");
}

// What the renderer sets in the terminal and gives back: the alternate
// screen, Alt sending Esc saved and restored by the terminal, the key
// modes, keypad transmit, the cursor; never the default colours. A stop
// gives all of it back and a resume sets it again with the whole picture.
TEST(TerminalScreen, ModesSetAndGivenBackAlsoAroundAStop) {
  HeadlessTerminal term("xterm-256color", kCols, kRows);
  term.renderer.set_cursor_visible(false);
  Grid g;
  g.at(5, 5) = platform::Cell{'Q', 0x1E};
  term.show(g.data(), kCols, kRows);
  std::string start = term.output();
  for (const char* s : {"\x1b[?1049h", "\x1b[?1036s\x1b[?1036h", "\x1b[>4;1m", "\x1b[>1u",
                        "\x1b[?1h\x1b=", "\x1b[?25l"})
    EXPECT_NE(start.find(s), std::string::npos) << ::testing::PrintToString(s);
  const std::string back[] = {"\x1b[?1049l",   "\x1b[?1036r", "\x1b[<u\x1b[>4m",
                              "\x1b[?1l\x1b>", "\x1b[?25h",   "\x1b[r"};
  size_t before = term.output().size();
  term.renderer.suspend();
  term.play();
  std::string left = term.output().substr(before);
  for (const std::string& s : back) EXPECT_NE(left.find(s), std::string::npos) << s;
  // The crash path sends the same.
  for (const std::string& s : back)
    EXPECT_NE(term.renderer.restore_bytes().find(s), std::string::npos) << s;
  before = term.output().size();
  term.renderer.resume();
  term.show(g.data(), kCols, kRows);
  std::string again = term.output().substr(before);
  EXPECT_NE(again.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(again.find("\x1b[?1h\x1b="), std::string::npos);
  EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(again.find('Q'), std::string::npos);
  EXPECT_TRUE(shows_grid(term, g, ColourDepth::Palette256));
  term.renderer.stop();
  term.play();
  EXPECT_FALSE(term.default_colours_changed());
  EXPECT_EQ(term.output().find("\x1b]1"), std::string::npos);
}

// Without an alternate screen the picture cannot be taken back: the end
// clears the screen.
TEST(TerminalScreen, WithoutAnAlternateScreenTheEndClears) {
  HeadlessTerminal term("vt100", kCols, kRows);
  ASSERT_TRUE(term.started());
  EXPECT_FALSE(term.renderer.has_alternate_screen());
  Grid g;
  g.at(3, 3) = platform::Cell{'Q', 0x07};
  term.show(g.data(), kCols, kRows);
  EXPECT_EQ(term.glyph(3, 3), U'Q');
  term.renderer.stop();
  term.play();
  EXPECT_EQ(term.glyph(3, 3), U' ');
}

}  // namespace
}  // namespace brimo::terminal
