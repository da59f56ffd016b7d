// A display that changes size while the program runs (a resized terminal
// window): at the next key wait the editor screen is laid out at the new
// size with the cursor in view, the selection as it was, and a dialog that
// was waiting for a key closed.
#include "fixtures/program_fixture.hh"

namespace brimo::testing {
namespace {

class Resize : public ProgramTest {
 protected:
  Resize() {
    std::string t;
    for (int n = 1; n <= 40; ++n) t += "LINE " + std::to_string(n) + "\r\n";
    dir.write("PROG.BAS", t);
  }
  bool run() {
    try {
      run_program(*program, "PROG\r");
    } catch (const ScriptEnd&) {
      return false;
    }
    return true;
  }
  // The editor screen's frame and menu line at the screen's size.
  void expect_frame(int columns, int rows) {
    ASSERT_EQ(console().screen.columns(), columns);
    ASSERT_EQ(console().screen.rows(), rows);
    EXPECT_EQ(editor().state.window_width, columns - 4);
    EXPECT_EQ(editor().state.window_height, rows - 4);
    for (int c = 1; c < columns - 1; ++c) {
      EXPECT_EQ(host.screen.at(0, c).ch, 0xDC) << c;
      EXPECT_EQ(host.screen.at(rows - 1, c).ch, 0xDC) << c;
    }
    EXPECT_EQ(screen_text(1, columns - 13, 12), "BASIC Brimo ");
    EXPECT_TRUE(all_in(1, columns - 13, 12, ColourRole::TitleText));
    EXPECT_EQ(screen_text(1, 1, 19), " Run Load Save Quit");
  }
};

TEST_F(Resize, LargerAndSmallerScreensAreLaidOutAgainWithTheCursorInView) {
  // The cursor on line 20, row 19 of the text window.
  for (int i = 0; i < 19; ++i) host.keys.key(key::Down);
  at_waits.push_back([&] { host.screen.resize(100, 30); });
  at_waits.push_back([&] {
    expect_frame(100, 30);
    EXPECT_EQ(screen_text(3, 2, 6), "LINE 1");
    EXPECT_EQ(screen_text(28, 2, 7), "LINE 26");
    // The cursor on "LINE 20".
    EXPECT_EQ(host.screen.at(22, 2).attr, colour(ColourRole::EditCursor));
    host.screen.resize(64, 16);
  });
  at_waits.push_back([&] {
    expect_frame(64, 16);
    // Twelve text rows: the cursor's line moved up to the last of them.
    EXPECT_EQ(screen_text(14, 2, 7), "LINE 20");
    EXPECT_EQ(host.screen.at(14, 2).attr, colour(ColourRole::EditCursor));
    EXPECT_EQ(screen_text(3, 2, 7), "LINE 9 ");
  });
  EXPECT_FALSE(run());
  EXPECT_TRUE(at_waits.empty());
}

TEST_F(Resize, TheSelectionStaysAsItWas) {
  host.keys.key(key::shifted(key::Right)).key(key::shifted(key::Right));
  at_waits.push_back([&] {
    ASSERT_TRUE(all_in(3, 2, 2, ColourRole::EditSelection));
    host.screen.resize(90, 20);
  });
  at_waits.push_back([&] {
    expect_frame(90, 20);
    EXPECT_TRUE(all_in(3, 2, 2, ColourRole::EditSelection));
    EXPECT_TRUE(all_in(3, 4, 4, ColourRole::EditText));
  });
  EXPECT_FALSE(run());
  EXPECT_TRUE(at_waits.empty());
}

TEST_F(Resize, AnOpenDialogClosesAndTheKeysGoToTheEditor) {
  host.keys.key(key::AltS);
  at_waits.push_back([&] {
    // The save dialog waits for its field.
    EXPECT_EQ(screen_text(15, 52, 4), "Save");
    host.screen.resize(72, 22);
  });
  at_waits.push_back([&] {
    // The dialog is gone with the redraw.
    expect_frame(72, 22);
    for (int r = 3; r < 21; ++r) EXPECT_EQ(screen_text(r, 2, 5), "LINE ") << r;
    host.keys.type("Z");
  });
  at_waits.push_back([&] { EXPECT_EQ(screen_text(3, 2, 7), "ZLINE 1"); });
  EXPECT_FALSE(run());
  EXPECT_TRUE(at_waits.empty());
  // Nothing was saved.
  EXPECT_EQ(dir.read("PROG.BAS").substr(0, 7), "LINE 1\r");
  EXPECT_TRUE(text().modified);
}

}  // namespace
}  // namespace brimo::testing
