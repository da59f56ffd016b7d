// The renderer on every kind of terminal the installed terminfo database
// describes: what it writes is made of the strings the description has, plain
// ECMA-48 control sequences and the glyphs themselves, and terminals that
// libvterm can stand for show the cells as xterm of the same colour depth
// shows them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "described_strings.hh"
#include "editor_frames.hh"
#include "headless_terminal.hh"
#include "terminal/terminal_caps.hh"

namespace brimo::terminal {
namespace {

namespace fs = std::filesystem;

constexpr int kCols = 80, kRows = 25;

// Every terminal type name in the installed database.
std::vector<std::string> installed_types() {
  std::vector<std::string> dirs{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  if (const char* own = std::getenv("TERMINFO")) dirs.insert(dirs.begin(), own);
  std::set<std::string> names;
  for (const std::string& dir : dirs) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_directory()) continue;
      names.insert(it->path().filename().string());
    }
  }
  return {names.begin(), names.end()};
}

// Frames with no digit and no ';' in them: an editor screen of words in the
// colours of the colour set and of assist mode, its frame, the cursor, the
// arrows and a box; then its rows moved up, a character inserted, a field
// typed into, a box gone.
std::vector<Grid> survey_frames() {
  static const uint8_t kAttrs[] = {0x78, 0x7F, 0x3F, 0x7E, 0x79, 0x13, 0x31, 0xB9, 0x1B,
                                   0xF8, 0xB8, 0x74, 0x7C, 0x00, 0x07, 0x71, 0x10, 0x17,
                                   0x4C, 0x1F, 0x1D, 0x1E, 0x1A, 0x1C, 0x4F};
  const std::string words[] = {"HIGH", "led", "PAUSE", "again", "DEBUG", "count", "GOTO", "LOW"};
  auto text_row = [&](Grid& g, int r, int n) {
    int c = 2;
    for (int w = 0; c < kCols - 2; ++w) {
      const std::string& word = words[size_t(n + w) % 8];
      uint8_t attr = kAttrs[size_t(n * 3 + w) % std::size(kAttrs)];
      for (char ch : word)
        if (c < kCols - 2) g.at(r, c++) = platform::Cell{uint8_t(ch), attr};
      if (c < kCols - 2) g.at(r, c++) = platform::Cell{' ', 0x13};
    }
  };
  Grid g(kCols, kRows);
  for (int c = 0; c < kCols; ++c) {
    g.at(0, c) = platform::Cell{0xDC, 0x07};
    g.at(2, c) = platform::Cell{0xDC, 0x71};
    g.at(kRows - 1, c) = platform::Cell{0xDC, 0x10};
  }
  const std::string menu = " Run Load Save Quit";
  for (size_t i = 0; i < menu.size(); ++i)
    g.at(1, 1 + int(i)) = platform::Cell{uint8_t(menu[i]), uint8_t(i % 5 == 1 ? 0x7F : 0x78)};
  for (int r = 3; r < kRows - 1; ++r) text_row(g, r, r);
  g.at(5, 1) = platform::Cell{0x1B, 0x1B};
  g.at(6, kCols - 2) = platform::Cell{0x1A, 0x1B};
  g.at(7, 9) = platform::Cell{'H', 0x31};
  const uint8_t glyphs[] = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xB1, 0xDB, 0x04, 0x07, 0x19};
  for (size_t i = 0; i < sizeof glyphs; ++i)
    g.at(12, 30 + int(i)) = platform::Cell{glyphs[i], uint8_t(i % 2 ? 0x4C : 0x7E)};
  std::vector<Grid> frames{g};
  // The rows move up a line and a new one comes in at the bottom.
  for (int r = 3; r < kRows - 2; ++r)
    for (int c = 0; c < kCols; ++c) g.at(r, c) = frames[0].at(r + 1, c);
  text_row(g, kRows - 2, 2);
  frames.push_back(g);
  // A character typed in mid-row: the rest moves right.
  for (int c = kCols - 3; c > 20; --c) g.at(9, c) = g.at(9, c - 1);
  g.at(9, 20) = platform::Cell{'x', 0x1F};
  frames.push_back(g);
  // A dialog with a field, typed into.
  for (int r = 8; r < 15; ++r)
    for (int c = 20; c < 60; ++c) g.at(r, c) = platform::Cell{' ', 0x78};
  for (int c = 22; c < 58; ++c) g.at(11, c) = platform::Cell{'A', 0xF8};
  g.at(11, 30) = platform::Cell{' ', 0xB8};
  frames.push_back(g);
  frames.push_back(frames[2]);
  return frames;
}

TEST(TerminalTypes, EveryTypeWithColoursWritesWhatItsDescriptionSays) {
  const std::vector<Grid> frames = survey_frames();
  std::vector<std::string> faults;
  int checked = 0;
  for (const std::string& name : installed_types()) {
    TerminalCaps caps;
    if (!caps.load(name.c_str()) || caps.colours == 0) continue;
    ++checked;
    DescribedStrings pieces(name, kCols, kRows);
    for (bool utf8 : {true, false}) {
      HeadlessTerminal term(name.c_str(), kCols, kRows, utf8);
      for (const Grid& g : frames) term.show(g.data(), kCols, kRows);
      term.renderer.stop();
      const std::string out = term.output();
      if (size_t at = pieces.malformed_at(out, utf8); at != std::string::npos)
        faults.push_back(name + (utf8 ? " (UTF-8)" : "") + " at byte " + std::to_string(at) + ": " +
                         ::testing::PrintToString(out.substr(at, 24)));
    }
  }
  if (checked == 0) GTEST_SKIP() << "no terminal type with colours is installed";
  EXPECT_TRUE(faults.empty()) << faults.size() << " of " << checked << " types:\n"
                              << ::testing::PrintToString(faults);
}

// The types whose reset is not the plain one: "\E[0;10m" (it also selects
// the primary font), where the colours' parameters once went out without
// their sequence.
std::vector<std::string> types_resetting_the_font() {
  std::vector<std::string> out;
  for (const std::string& name : installed_types()) {
    TerminalCaps caps;
    if (caps.load(name.c_str()) && caps.colours > 0 && caps.sgr0.rfind("\x1b[0;10m", 0) == 0)
      out.push_back(name);
  }
  return out;
}

// The terminal of the same colour depth that the other tests check cell by
// cell against the colours wanted.
const char* reference_for(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Mono:
      return "xterm-mono";
    case ColourDepth::Eight:
      return "xterm";
    case ColourDepth::Sixteen:
      return "xterm-16color";
    case ColourDepth::Palette256:
      return "xterm-256color";
    case ColourDepth::Direct:
      break;
  }
  return "xterm-direct2";
}

::testing::AssertionResult shows_as(const HeadlessTerminal& term, const HeadlessTerminal& ref,
                                    const TerminalCaps& caps) {
  for (int r = 0; r < ref.rows(); ++r) {
    for (int c = 0; c < ref.columns(); ++c) {
      // Where writing the last cell would scroll, it is left alone.
      if (caps.last_cell_scrolls && r == ref.rows() - 1 && c == ref.columns() - 1) continue;
      const VTermScreenCell a = term.cell(r, c), b = ref.cell(r, c);
      const bool blank = ref.glyph(r, c) == U' ';
      if (term.glyph(r, c) != ref.glyph(r, c) || term.shown_bg(r, c) != ref.shown_bg(r, c) ||
          (!blank && term.shown_fg(r, c) != ref.shown_fg(r, c)) ||
          (!blank && caps.bold_with_colours && a.attrs.bold != b.attrs.bold) ||
          (!blank && a.attrs.underline != b.attrs.underline))
        return ::testing::AssertionFailure()
               << "cell " << r << "," << c << ": U+" << hex(uint32_t(term.glyph(r, c))) << " "
               << hex(term.shown_fg(r, c)) << " on " << hex(term.shown_bg(r, c)) << " bold "
               << a.attrs.bold << ", wants U+" << hex(uint32_t(ref.glyph(r, c))) << " "
               << hex(ref.shown_fg(r, c)) << " on " << hex(ref.shown_bg(r, c)) << " bold "
               << b.attrs.bold;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(TerminalTypes, ShowTheCellsAsXtermOfTheirDepth) {
  std::vector<std::string> table{"ansi",  "linux",          "screen", "tmux",
                                 "xterm", "xterm-256color", "vt100",  "putty"};
  const std::vector<std::string> font_reset = types_resetting_the_font();
  table.insert(table.end(), font_reset.begin(), font_reset.end());
  std::vector<std::string> faults;
  for (const std::string& name : table) {
    TerminalCaps caps;
    if (!caps.load(name.c_str())) continue;
    // The few whose sequences libvterm does not know (their delete
    // character is ESC [ p) cannot be played here.
    if (!DescribedStrings(name, kCols, kRows).ecma48()) continue;
    for (const EditingText& text : {kEditingTexts[1], kEditingTexts[2]}) {
      HeadlessTerminal term(name.c_str(), kCols, kRows);
      HeadlessTerminal ref(reference_for(term.renderer.depth()), kCols, kRows);
      ASSERT_TRUE(ref.started());
      EditorScreen ed = text.screen(kCols, kRows);
      auto shown = edit_randomly(ed, text.seed, 150, {}, [&](const Grid& g) {
        term.show(g.data(), kCols, kRows);
        ref.show(g.data(), kCols, kRows);
        return shows_as(term, ref, caps);
      });
      if (!shown) {
        faults.push_back(name + ": " + shown.message());
        break;
      }
    }
  }
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Where the description says reverse video does not go with colours (ncv),
// the cursor cell is written in its colours rather than as the text's
// colours reversed.
TEST(TerminalTypes, NoReverseVideoWithColoursWhereTheDescriptionForbidsIt) {
  TerminalCaps caps;
  if (!caps.load("putty")) GTEST_SKIP() << "no putty description";
  ASSERT_FALSE(caps.reverse_with_colours);
  HeadlessTerminal term("putty", kCols, kRows);
  EditorScreen ed;
  Grid g;
  ed.draw(g);
  term.show(g.data(), kCols, kRows);
  for (int line : {1, 2, 3}) {
    ed.line = line;
    ed.draw(g);
    term.show(g.data(), kCols, kRows);
    EXPECT_EQ(term.cell(3 + line, 2).attrs.reverse, 0u);
    EXPECT_EQ(term.last_output().find("\x1b[7m"), std::string::npos)
        << ::testing::PrintToString(term.last_output());
  }
}

// Without UTF-8 the line-drawing characters are the bytes the description
// gives, those above 127 too (the PC's own box characters on ANSI consoles).
TEST(TerminalTypes, LineDrawingBytesAsTheDescriptionHasThem) {
  TerminalCaps caps;
  if (!caps.load("ansi")) GTEST_SKIP() << "no ansi description";
  ASSERT_EQ(caps.acs[uint8_t('q')], '\xC4');
  HeadlessTerminal term("ansi", kCols, kRows, /*utf8=*/false);
  Grid g;
  for (int c = 10; c < 14; ++c) g.at(4, c) = platform::Cell{0xC4, 0x07};
  term.show(g.data(), kCols, kRows);
  EXPECT_NE(term.output().find(caps.smacs + "\xC4"), std::string::npos)
      << ::testing::PrintToString(term.output());
}

}  // namespace
}  // namespace brimo::terminal
