// Alt-R on a program with an error: the token selected and the message box
// titled "Run", cell by cell.
#include <gtest/gtest.h>

#include <string>

#include "app/program.hh"
#include "fixtures/loaded_text.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

struct ErrorBoxFixture : ::testing::Test {
  ErrorBoxFixture() { program.console.screen.init_video(); }

  void press_alt_r() {
    const GlobalCommand* command = dispatch(key::AltR, global_keys());
    ASSERT_TRUE(command);
    (*command)(program);
  }
  const platform::Cell& at(int row, int col) { return host.screen.at(row, col); }
  uint8_t role(ColourRole r) { return program.console.screen.colours().attr(r); }

  testing::ScriptedHost host;
  Program program{host};
};

TEST_F(ErrorBoxFixture, BoxSelectionAndKey) {
  testing::load_text(program.editor.text, "HIGH 1 LOW 2");
  bool box_seen = false;
  host.keys.on_wait = [&] {
    box_seen = true;
    // A box of 35 x 3: origin column 23, row 12; frame columns 21 to 59.
    EXPECT_EQ(host.screen.text(12, 23, 35), "ERROR \x04 Expected end-of-line or ':'");
    for (int c = 23; c < 58; ++c) EXPECT_EQ(at(12, c).attr, role(ColourRole::ErrorText)) << c;
    EXPECT_EQ(host.screen.text(14, 23, 35), "Hit any key" + std::string(21, ' ') + "Run");
    for (int c = 23; c < 34; ++c) EXPECT_EQ(at(14, c).attr, role(ColourRole::DialogKey)) << c;
    for (int c = 34; c < 55; ++c) EXPECT_EQ(at(14, c).attr, role(ColourRole::BoxInterior)) << c;
    for (int c = 55; c < 58; ++c) EXPECT_EQ(at(14, c).attr, role(ColourRole::TitleText)) << c;
    for (int r : {12, 14}) {
      EXPECT_EQ(at(r, 22), (platform::Cell{' ', role(ColourRole::BoxInterior)}));
      EXPECT_EQ(at(r, 58), (platform::Cell{' ', role(ColourRole::BoxInterior)}));
      EXPECT_EQ(at(r, 21).attr, role(ColourRole::BoxFrame));
      EXPECT_EQ(at(r, 59).attr, role(ColourRole::BoxFrame));
    }
    EXPECT_EQ(at(13, 23).ch, 0xC4);  // the separator
    host.keys.key(key::Esc);
  };
  press_alt_r();
  EXPECT_TRUE(box_seen);
  EXPECT_EQ(host.keys.pending(), 0u);
  // LOW is selected, with the cursor at its start.
  EXPECT_EQ(program.editor.state.cursor, 7);
  EXPECT_EQ(program.editor.state.anchor, 10);
  EXPECT_EQ(program.editor.state.selection_count, 2);
}

TEST_F(ErrorBoxFixture, WidthFollowsTheMessage) {
  testing::load_text(program.editor.text, "5");
  host.keys.on_wait = [&] {
    // 60 wide: origin column 10; "Run" ends at column 69.
    EXPECT_EQ(program.console.box.width, 60);
    EXPECT_EQ(host.screen.text(12, 10, 60),
              "ERROR \x04 Expected a directive, address symbol, or instruction");
    EXPECT_EQ(host.screen.text(14, 67, 3), "Run");
    host.keys.key('x');
  };
  press_alt_r();
  EXPECT_EQ(program.editor.state.cursor, 0);
  EXPECT_EQ(program.editor.state.anchor, 1);
}

TEST_F(ErrorBoxFixture, SelectionStaysInsideTheText) {
  // The missing operand is the end of the text itself: nothing to select.
  testing::load_text(program.editor.text, "HIGH");
  host.keys.on_wait = [&] { host.keys.key('x'); };
  press_alt_r();
  EXPECT_EQ(program.editor.state.cursor, 4);
  EXPECT_EQ(program.editor.state.anchor, 4);
  // The comma between two string characters: the cursor moves, nothing is selected.
  testing::load_text(program.editor.text, "HIGH \"AB\"");
  press_alt_r();
  EXPECT_EQ(program.editor.state.cursor, 7);
  EXPECT_EQ(program.editor.state.anchor, 7);
}

TEST_F(ErrorBoxFixture, CleanCompileGoesOnToTheDownload) {
  // No printer port on this host: the download window reports it.
  testing::load_text(program.editor.text, "HIGH 1");
  std::string error_row, title;
  host.keys.on_wait = [&] {
    error_row = host.screen.text(12, 24, 32);
    title = host.screen.text(14, 53, 3);
    host.keys.type("x");
  };
  press_alt_r();
  EXPECT_EQ(program.compiler.result.image[0], 0xFB);
  EXPECT_EQ(error_row, "   ERROR \x04 Hardware not found   ");
  EXPECT_EQ(title, "Run");
  EXPECT_EQ(host.keys.pending(), 0u);
}

}  // namespace
}  // namespace brimo
