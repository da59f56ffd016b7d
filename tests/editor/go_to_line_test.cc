// Alt-G: the box, what it offers, and where the cursor goes for what is
// typed into it.
#include "editor/go_to_line.hh"

#include "fixtures/editor_fixture.hh"

namespace brimo::test {
namespace {

// Four lines; the last has no line end.
constexpr std::string_view kText = "HIGH 1\nLOW 2\n\nPAUSE 100";

class GoToLine : public EditorScenario {};

// One editor of its own for each case.
struct LineSession {
  LineSession(std::string_view content, uint16_t cursor) {
    rig.console.screen.init_video();
    fill_text(rig.editor.text, content);
    rig.editor.state.cursor = cursor;
  }
  void run() {
    GlobalKeyTable<EditorRig> none(rig, {});
    EXPECT_THROW(editor_loop(rig.console, rig.editor, rig.files, none), testing::ScriptEnd);
  }
  testing::ScriptedHost host{80, 25};
  EditorRig rig{host};
};

struct Case {
  const char* typed;  // after Alt-G; \r is Enter, \x1B is Esc
  uint16_t cursor;    // where the cursor ends, from 3 (line 1, column 4)
};

// clang-format off
const Case kCases[] = {
    {"3\r",       13},  // the empty third line
    {"2:4\r",     10},  // LOW 2 from its 4th character
    {" 4 : 2 \r", 15},  // blanks around the numbers
    {"99\r",      14},  // beyond the last line: the last line's start
    {"2:99\r",    12},  // beyond the line's end: its end
    {"4:10\r",    23},  // the text's end
    {"\r",         0},  // the offered line 1 again: its start
    {"x\r",        3},  // not a place: the cursor stays
    {"0\r",        3},
    {"2:0\r",      3},
    {"2:\r",       3},
    {"123456\r",   3},
    {"2\x1B",      3},  // cancelled
};
// clang-format on

TEST(GoToLineKeys, TheCursorGoesToTheLineAndColumnTyped) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.typed)));
    LineSession s(kText, 3);
    s.rig.editor.state.selection_count = 2;
    s.rig.editor.state.anchor = 5;
    s.host.keys.key(key::AltG).type(c.typed);
    s.run();
    EXPECT_EQ(s.rig.editor.state.cursor, c.cursor);
    // A place reached drops the selection; a cancel or a refusal keeps it.
    if (c.cursor != 3) {
      EXPECT_EQ(s.rig.editor.state.selection_count, 0);
    }
  }
}

// The box: its question, the field with the cursor's line offered, the keys
// and the title; after Enter the view follows the cursor to a line far down.
TEST_F(GoToLine, TheBoxOffersTheCursorsLine) {
  std::string many;
  for (int i = 1; i <= 100; ++i) many += "HIGH " + std::to_string(i) + "\n";
  given(many, 26);  // line 4
  std::string box;
  keys().key(key::AltG);
  host.keys.on_wait = [&] {
    if (!box.empty()) return;
    const DialogBox& b = rig.console.box;
    for (int r : {0, 2, 4})
      box += host.screen.text(b.origin_row + r, b.origin_col.value(), 27) + "|";
    keys().type("90").key(key::Enter);
  };
  run();
  // The field's empty cells hold 0 bytes, as in every dialog field.
  EXPECT_EQ(box, "Line or LINE:COLUMN        |4" + std::string(10, '\0') + std::string(16, ' ') +
                     "|ENTER Go   ESC Cancel  Line|");
  EXPECT_EQ(state().cursor, line_position(rig.editor.text, 90));
  // Line 90 is in view: the top line is within a window's height above it.
  const uint32_t top = place_of(rig.editor.text, state().top_line).line;
  EXPECT_LE(top, 90u);
  EXPECT_GT(top + state().window_height, 90u);
  EXPECT_EQ(host.screen.text(3 + int(90 - top), 2, 7), "HIGH 90");
}

}  // namespace
}  // namespace brimo::test
