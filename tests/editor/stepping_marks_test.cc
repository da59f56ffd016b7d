// Breakpoints and the mark of the statement about to run, in the editor:
// breakpoints follow their lines through the editing keys (lines inserted
// and deleted above, a line deleted whole, a line joined to the one above,
// undo, a paste of lines) and a loaded text drops them; on the screen a
// marked line keeps every character where it was, takes its colour on its
// own cells only and shows its glyph in the margin, in the colour set and
// in the monochrome set; the session's pane takes rows below the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/redraw.hh"
#include "fixtures/editor_fixture.hh"

namespace brimo {
namespace {

using test::EditorScenario;

std::vector<uint16_t> lines_of(const Breakpoints& b) {
  return {b.lines().begin(), b.lines().end()};
}

struct FollowCase {
  const char* name;
  const char* text;
  uint16_t cursor;
  std::vector<KeyCode> keys;
  std::vector<uint16_t> before, after;
};

void PrintTo(const FollowCase& c, std::ostream* os) {
  *os << c.name;
}

class Following : public EditorScenario, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(Following, BreakpointsKeepToTheirLines) {
  const FollowCase& c = GetParam();
  given(c.text, c.cursor);
  for (uint16_t line : c.before) ASSERT_TRUE(editor().stepping.breakpoints.toggle(line));
  for (KeyCode k : c.keys) keys().key(k);
  run();
  EXPECT_EQ(lines_of(editor().stepping.breakpoints), c.after) << text();
}

// Lines: "a" 1, "bb" 2, "cc" 3, "dd" 4; the cursor at a position.
constexpr const char* kFour = "a\nbb\ncc\ndd";

const FollowCase kFollowCases[] = {
    {"EnterAboveMovesThemDown", kFour, 0, {key::Enter}, {2, 4}, {3, 5}},
    {"EnterAtTheLineStartMovesIt", kFour, 2, {key::Enter}, {2}, {3}},
    // The line splits after its start: its breakpoint stays.
    {"EnterInsideTheLineKeepsIt", kFour, 3, {key::Enter}, {2}, {2}},
    {"TypingKeepsThem", kFour, 3, {'x', 'y'}, {2, 3}, {2, 3}},
    {"ALineDeletedAboveMovesThemUp", kFour, 0, {key::CtrlBackspace}, {3, 4}, {2, 3}},
    {"TheirLineDeletedWholeTakesIt", kFour, 5, {key::CtrlBackspace}, {2, 3, 4}, {2, 3}},
    // Backspace at a line's start joins it to the line above, breakpoint too.
    {"AJoinedLineBringsItUp", kFour, 5, {key::Backspace}, {3}, {2}},
    {"JoinedOntoABreakpointIsOne", kFour, 5, {key::Backspace}, {2, 3}, {2}},
    {"UndoPutsThemBack", kFour, 0, {key::CtrlBackspace, key::CtrlZ}, {3, 4}, {3, 4}},
    // Two lines cut from the top and pasted back below the last.
    {"CutAndPastedLines",
     kFour,
     0,
     {key::shifted(key::Down), key::shifted(key::Down), key::AltX, key::CtrlPgDn, key::End,
      key::Enter, key::AltV},
     {4},
     {2}},
};

INSTANTIATE_TEST_SUITE_P(Edits, Following, ::testing::ValuesIn(kFollowCases),
                         [](const ::testing::TestParamInfo<FollowCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Breakpoints, ALoadedTextDropsThemAndTheyAreNeverMoreThanTheLimit) {
  TextBuffer text;
  Breakpoints b;
  text.observe_lines(&b);
  text.insert_run(0, reinterpret_cast<const uint8_t*>("a\0b"), 3);
  ASSERT_TRUE(b.toggle(2));
  uint8_t file[] = {'x', '\r', '\n', 'y'};
  text.load_disk_form(file, 4);
  EXPECT_TRUE(b.empty());
  for (int line = 1; line <= Breakpoints::kCapacity; ++line) ASSERT_TRUE(b.toggle(uint16_t(line)));
  EXPECT_FALSE(b.toggle(999));
  EXPECT_TRUE(b.toggle(5));  // off
  EXPECT_FALSE(b.has(5));
  EXPECT_TRUE(b.toggle(999));
}

// A source that marks one line as the statement about to run.
class MarkOnly : public SteppingSource {
 public:
  explicit MarkOnly(HereMark mark) : mark_(mark) {}
  void describe(Stepping& s) override {
    s.here = mark_;
    s.note = "Halted at line 3: step";
  }
  void draw_pane(Screen&, const PaneArea&) override { ++panes; }
  int panes = 0;

 private:
  HereMark mark_;
};

class Marks : public EditorScenario, public ::testing::WithParamInterface<bool> {
 protected:
  Marks() {
    if (GetParam()) rig.console.screen.request_mono();
    rig.console.screen.init_video();
  }
};

TEST_P(Marks, MarkedLinesMoveNoTextAndShowInBothSets) {
  given("HIGH 0\n  PAUSE 10\nLOW 0\nGOTO x", 0);
  // The screen without marks.
  run();
  std::vector<std::string> plain;
  for (int r = 3; r < 7; ++r) plain.push_back(host.screen.text(r, 2, 20));
  MarkOnly source({HereMark::Kind::Halted, 3});
  editor().stepping.source = &source;
  editor().stepping.session = true;
  ASSERT_TRUE(editor().stepping.breakpoints.toggle(2));
  ASSERT_TRUE(editor().stepping.breakpoints.toggle(3));
  run();
  const Screen& screen = rig.console.screen;
  const SteppingColours& step = screen.stepping();
  for (int r = 3; r < 7; ++r) EXPECT_EQ(host.screen.text(r, 2, 20), plain[size_t(r - 3)]) << r;
  // Line 1: as ever. Line 2: a breakpoint, its cells (and its line end) in
  // the breakpoint's colour unless that is the text's own. Line 3: the
  // statement about to run, over its breakpoint.
  EXPECT_EQ(cell(3, 1), (Cell{' ', colour(ColourRole::EditText)}));
  EXPECT_EQ(cell(4, 1), (Cell{kBreakpointGlyph, step.attr(StepRole::BreakpointMark)}));
  EXPECT_EQ(cell(5, 1), (Cell{kHereGlyph, step.attr(StepRole::BreakpointMark)}));
  const uint8_t breakpoint_line =
      step.attr(StepRole::BreakpointLine) == colour(ColourRole::EditText)
          ? colour(ColourRole::EditText)
          : step.attr(StepRole::BreakpointLine);
  for (int c = 2; c < 2 + 10 + 1; ++c) EXPECT_EQ(cell(4, c).attr, breakpoint_line) << c;
  for (int c = 2; c < 2 + 5 + 1; ++c)
    EXPECT_EQ(cell(5, c).attr, step.attr(StepRole::HereLine)) << c;
  // Beyond a line's own cells the row is plain.
  EXPECT_EQ(cell(4, 13).attr, colour(ColourRole::EditText));
  EXPECT_EQ(cell(5, 8).attr, colour(ColourRole::EditText));
  // Line 4: as ever; the cursor where it was, on line 1.
  EXPECT_EQ(cell(6, 1).ch, ' ');
  EXPECT_TRUE(shows(3, 2, ColourRole::EditCursor));
  // In both sets the marks differ from the text around them.
  EXPECT_NE(step.attr(StepRole::HereLine), colour(ColourRole::EditText));
  EXPECT_NE(step.attr(StepRole::BreakpointMark), colour(ColourRole::EditText));
  // The note on the menu line, and the pane below the text.
  EXPECT_EQ(host.screen.text(1, 21, 22), "Halted at line 3: step");
  EXPECT_GT(source.panes, 0);
  EXPECT_EQ(state().window_height, 21 - pane_area(screen).rows);
}

INSTANTIATE_TEST_SUITE_P(ColourAndMono, Marks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Monochrome" : "Colour");
                         });

}  // namespace
}  // namespace brimo
