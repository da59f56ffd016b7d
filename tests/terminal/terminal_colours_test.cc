// The colour table's pairs on terminals of eight and sixteen colours, as the
// program hands them to the terminal: each keeps the contrast it has on the
// PC's palette (up to where text reads well), pairs seen together stay
// apart, and what a user sees in a stock xterm is measured through the
// renderer.
#include "terminal/terminal_colours.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "console/colour_table.hh"
#include "editor_frames.hh"
#include "headless_terminal.hh"

namespace brimo::terminal {
namespace {

ColourPairs program_pairs() {
  return {attributes_seen_together(kColourSet),
          own_attributes(kSyntaxColourSet, kSteppingColourSet)};
}

struct Role {
  const char* name;
  ColourRole role;
};
// Every role the colour table has in use.
const Role kRoles[] = {
    {"DialogText", ColourRole::DialogText},       {"DialogKey", ColourRole::DialogKey},
    {"DialogChoice", ColourRole::DialogChoice},   {"ErrorText", ColourRole::ErrorText},
    {"TitleText", ColourRole::TitleText},         {"EditText", ColourRole::EditText},
    {"EditCursor", ColourRole::EditCursor},       {"EditSelection", ColourRole::EditSelection},
    {"EditArrow", ColourRole::EditArrow},         {"FieldText", ColourRole::FieldText},
    {"FieldCursor", ColourRole::FieldCursor},     {"DebugIdle", ColourRole::DebugIdle},
    {"DebugReceive", ColourRole::DebugReceive},   {"ScreenFrame", ColourRole::ScreenFrame},
    {"ScreenTop", ColourRole::ScreenTop},         {"MenuRule", ColourRole::MenuRule},
    {"ScreenBottom", ColourRole::ScreenBottom},   {"BoxFrame", ColourRole::BoxFrame},
    {"BoxInterior", ColourRole::BoxInterior},     {"BoxBottom", ColourRole::BoxBottom},
    {"ProgressOther", ColourRole::ProgressOther}, {"ProgressProgram", ColourRole::ProgressProgram},
};

double pc_contrast(uint8_t attr) {
  return contrast_ratio(vga_rgb(attr & 15), vga_rgb(attr >> 4));
}
double shown_contrast(const PairLook& l, ColourDepth depth) {
  return contrast_ratio(xterm_foreground(l, depth), xterm256_rgb(l.bg));
}

// The contrast of every pair on the PC's palette, in xterm's sixteen colours
// and in its eight (bold as bright): never less than the PC's, up to 4.5:1.
TEST(ColourPairs, EveryPairKeepsItsContrast) {
  const auto sixteen = pair_looks(ColourDepth::Sixteen, program_pairs(), true);
  const auto eight = pair_looks(ColourDepth::Eight, program_pairs(), true);
  std::printf("%-16s attr   PC    16 colours       8 colours\n", "role");
  for (const Role& r : kRoles) {
    const uint8_t a = kColourSet.attr(r.role);
    const double pc = pc_contrast(a), c16 = shown_contrast(sixteen[a], ColourDepth::Sixteen),
                 c8 = shown_contrast(eight[a], ColourDepth::Eight);
    std::printf("%-16s %02X  %5.2f   %2d on %2d %5.2f   %d%s on %d %5.2f\n", r.name, a, pc,
                sixteen[a].fg, sixteen[a].bg, c16, eight[a].fg, eight[a].bold ? "b" : " ",
                eight[a].bg, c8);
    const double wanted = std::min(pc, 4.5) - 0.05;
    EXPECT_GE(c16, wanted) << r.name << " at sixteen colours";
    EXPECT_GE(c8, wanted) << r.name << " at eight colours";
  }
}

TEST(ColourPairs, PairsSeenTogetherStayApart) {
  for (ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::Eight}) {
    const auto looks = pair_looks(depth, program_pairs(), true);
    for (const auto& group : program_pairs().specified) {
      for (uint8_t a : group) {
        for (uint8_t b : group) {
          if (a == b) continue;
          EXPECT_FALSE(looks[a] == looks[b])
              << std::hex << int(a) << " and " << int(b) << " look alike at depth " << int(depth);
        }
      }
    }
  }
}

// What a user sees of the pairs that the terminal's own colours changed, and
// of some that read well as they are.
TEST(ColourPairs, LooksOfThePairsAUserReads) {
  struct Case {
    ColourRole role;
    ColourDepth depth;
    PairLook look;
  };
  constexpr uint8_t kBlack = 0, kRed = 1, kBlue = 4, kCyan = 6, kGrey = 7, kDarkGrey = 8,
                    kLightRed = 9, kLightBlue = 12;
  const Case cases[] = {
      // Yellow error text on grey would all but vanish: red, bright.
      {ColourRole::ErrorText, ColourDepth::Eight, {kRed, kGrey, true}},
      {ColourRole::ErrorText, ColourDepth::Sixteen, {kLightRed, kGrey, false}},
      // White key names on grey: black, apart from the dark grey text.
      {ColourRole::DialogKey, ColourDepth::Sixteen, {kBlack, kGrey, false}},
      {ColourRole::DialogText, ColourDepth::Sixteen, {kDarkGrey, kGrey, false}},
      {ColourRole::DialogKey, ColourDepth::Eight, {kBlack, kGrey, false}},
      {ColourRole::DialogText, ColourDepth::Eight, {kBlack, kGrey, true}},
      // The selection keeps apart from the cursor beside it.
      {ColourRole::EditCursor, ColourDepth::Eight, {kBlue, kCyan, false}},
      {ColourRole::EditSelection, ColourDepth::Eight, {kBlack, kCyan, false}},
      // Pairs that read well keep the terminal's form of their colours.
      {ColourRole::EditText, ColourDepth::Eight, {kCyan, kBlue, false}},
      {ColourRole::EditText, ColourDepth::Sixteen, {kCyan, kBlue, false}},
      {ColourRole::TitleText, ColourDepth::Sixteen, {kLightBlue, kGrey, false}},
      {ColourRole::DebugIdle, ColourDepth::Eight, {kRed, kGrey, false}},
  };
  for (const Case& c : cases) {
    const auto looks = pair_looks(c.depth, program_pairs(), true);
    const PairLook& l = looks[kColourSet.attr(c.role)];
    EXPECT_EQ(l, c.look) << "role " << int(c.role) << " at depth " << int(c.depth) << ": "
                         << int(l.fg) << (l.bold ? " bold" : "") << " on " << int(l.bg);
  }
}

// Where bold does not go with colours, nothing is bright at eight colours,
// and the pairs still keep their contrast.
TEST(ColourPairs, WithoutBoldThePairsStillKeepTheirContrast) {
  const auto looks = pair_looks(ColourDepth::Eight, program_pairs(), false);
  for (const Role& r : kRoles) {
    const uint8_t a = kColourSet.attr(r.role);
    EXPECT_FALSE(looks[a].bold) << r.name;
    EXPECT_GE(shown_contrast(looks[a], ColourDepth::Eight), std::min(pc_contrast(a), 4.5) - 0.05)
        << r.name;
  }
}

// The error box in a stock xterm (TERM=xterm, eight colours), played through
// libvterm: the message reads at the contrast it has on the PC.
TEST(ColourPairs, TheErrorBoxInAnEightColourXterm) {
  HeadlessTerminal term("xterm", 80, 25);
  term.renderer.set_pairs(program_pairs());
  Grid g;
  const uint8_t box = kColourSet.attr(ColourRole::BoxInterior);
  const uint8_t error = kColourSet.attr(ColourRole::ErrorText);
  for (int r = 9; r < 15; ++r)
    for (int c = 10; c < 70; ++c) g.at(r, c) = platform::Cell{' ', box};
  const std::string message = "\x04 Label not defined";
  for (size_t i = 0; i < message.size(); ++i)
    g.at(11, 12 + int(i)) = platform::Cell{uint8_t(message[i]), error};
  term.show(g.data(), 80, 25);
  for (size_t i = 0; i < message.size(); ++i) {
    const int col = 12 + int(i);
    if (message[i] == ' ') continue;
    const VTermScreenCell cell = term.cell(11, col);
    // xterm shows bold in the bright form of the colour.
    uint32_t fg = term.shown_fg(11, col);
    if (cell.attrs.bold && !cell.attrs.reverse && cell.fg.indexed.idx < 8)
      fg = xterm256_rgb(uint8_t(cell.fg.indexed.idx + 8));
    EXPECT_GE(contrast_ratio(fg, term.shown_bg(11, col)), pc_contrast(error) - 0.05)
        << "column " << col;
    EXPECT_EQ(term.shown_bg(11, col), xterm256_rgb(7)) << "column " << col;
  }
}

// At 256 colours the specified pairs keep the VGA palette's colours, while
// assist mode's own take the terminal's sixteen, whose sequences are shorter:
// a keyword's white is "\x1b[97m", not a 256-colour index.
TEST(ColourPairs, TheProgramsOwnPairsTakeTheSixteenColoursAt256) {
  HeadlessTerminal term("xterm-256color", 80, 25);
  term.renderer.set_pairs(program_pairs());
  const uint8_t keyword = kSyntaxColourSet.attr(SyntaxRole::Keyword);
  const uint8_t frame = kColourSet.attr(ColourRole::BoxFrame);
  const uint8_t text = kColourSet.attr(ColourRole::EditText);
  Grid g;
  const std::string line = "HIGH led";
  for (size_t i = 0; i < line.size(); ++i)
    g.at(5, 2 + int(i)) = platform::Cell{uint8_t(line[i]), i < 4 ? keyword : text};
  g.at(6, 2) = platform::Cell{0xDC, frame};
  term.show(g.data(), 80, 25);
  const std::string out = term.output();
  const size_t word = out.find("mHIGH");
  ASSERT_NE(word, std::string::npos) << ::testing::PrintToString(out);
  const std::string sgr = out.substr(out.rfind("\x1b[", word), word - out.rfind("\x1b[", word));
  EXPECT_TRUE(sgr.find("[97") != std::string::npos || sgr.find(";97") != std::string::npos)
      << ::testing::PrintToString(sgr);
  EXPECT_EQ(sgr.find("38;5"), std::string::npos) << ::testing::PrintToString(sgr);
  EXPECT_EQ(term.shown_fg(5, 2), xterm256_rgb(15));
  // The same background as the edit text's, exactly.
  EXPECT_EQ(term.shown_bg(5, 2), shown_rgb(1, ColourDepth::Palette256));
  EXPECT_EQ(term.shown_fg(5, 7), shown_rgb(3, ColourDepth::Palette256));
  EXPECT_EQ(term.shown_fg(6, 2), shown_rgb(7, ColourDepth::Palette256));
}

}  // namespace
}  // namespace brimo::terminal
