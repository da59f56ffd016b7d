// Alt-R in a whole session: the error box over the editor, then the editor
// drawn again with the offending token selected.
#include <gtest/gtest.h>

#include <string>

#include "app/program.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

TEST(CompileErrorSession, ErrorSelectsTheTokenOnTheRedrawnScreen) {
  testing::ScriptedHost host;
  auto program = std::make_unique<Program>(host);
  auto& screen = host.screen;
  const uint8_t selection = program->console.screen.colours().attr(ColourRole::EditSelection);
  int waits = 0;
  int text_row = -1, text_col = -1;
  host.keys.type("HIGH 1 LOW 2").key(key::AltR);
  host.keys.on_wait = [&] {
    ++waits;
    if (waits == 1) {
      // The box, drawn over the editor.
      EXPECT_EQ(screen.text(12, 23, 35), "ERROR \x04 Expected end-of-line or ':'");
      EXPECT_EQ(screen.text(14, 55, 3), "Run");
      host.keys.key(' ');  // taken by "Hit any key"
    } else if (waits == 2) {
      // Back in the editor: the box is gone and LOW is selected.
      for (int r = 0; r < 25 && text_row < 0; ++r) {
        size_t at = screen.row_text(r).find("HIGH 1 LOW 2");
        if (at != std::string::npos) {
          text_row = r;
          text_col = int(at);
        }
      }
      ASSERT_GE(text_row, 0);
      EXPECT_EQ(screen.row_text(12).find("ERROR"), std::string::npos);
      for (int i = 0; i < 12; ++i) {
        const bool selected = i >= 7 && i < 10;
        EXPECT_EQ(screen.at(text_row, text_col + i).attr == selection, selected) << i;
      }
    }
  };
  try {
    run_program(*program, "\r");
  } catch (const testing::ScriptEnd&) {
  }
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(program->editor.state.cursor, 7);
  EXPECT_EQ(program->editor.state.anchor, 10);
}

}  // namespace
}  // namespace brimo
