// The editor screen: frame, menu line, text rows with the cursor cell, the
// selection, TAB cells and the scroll arrows, and the view following the cursor.
#include "editor/redraw.hh"

#include <string>

#include "fixtures/editor_fixture.hh"

namespace brimo {
namespace {

using key::shifted;
using test::EditorScenario;

using Redraw = EditorScenario;

TEST_F(Redraw, EmptyTextShowsTheFrameMenuAndOneCursorCell) {
  run();
  EXPECT_EQ(state().window_width, 76);
  EXPECT_EQ(state().window_height, 21);
  // Frame: colour set corners are spaces in ScreenFrame, rules are half blocks.
  EXPECT_EQ(cell(0, 0), (Cell{' ', colour(ColourRole::ScreenFrame)}));
  EXPECT_EQ(cell(0, 79), (Cell{' ', colour(ColourRole::ScreenFrame)}));
  for (int c = 1; c < 79; ++c) {
    EXPECT_EQ(cell(0, c), (Cell{0xDC, colour(ColourRole::ScreenTop)})) << c;
    EXPECT_EQ(cell(2, c), (Cell{0xDC, colour(ColourRole::MenuRule)})) << c;
    EXPECT_EQ(cell(24, c), (Cell{0xDC, colour(ColourRole::ScreenBottom)})) << c;
  }
  for (int r = 1; r < 24; ++r) {
    EXPECT_TRUE(shows(r, 0, ColourRole::ScreenFrame)) << r;
    EXPECT_TRUE(shows(r, 79, ColourRole::ScreenFrame)) << r;
  }
  // Menu line: 19 cells, 47 spaces, the title.
  EXPECT_EQ(host.screen.text(1, 1, 78),
            " Run Load Save Quit" + std::string(47, ' ') + "BASIC Brimo ");
  for (int c : {2, 6, 11, 16}) EXPECT_TRUE(shows(1, c, ColourRole::DialogKey)) << c;
  for (int c : {1, 3, 5, 7, 12, 17, 19, 20, 66})
    EXPECT_TRUE(shows(1, c, ColourRole::DialogText)) << c;
  for (int c = 67; c < 79; ++c) EXPECT_TRUE(shows(1, c, ColourRole::TitleText)) << c;
  // Text rows: the cursor cell at row 3, column 2; everything else blank.
  EXPECT_EQ(cell(3, 2), (Cell{' ', colour(ColourRole::EditCursor)}));
  for (int r = 3; r <= 23; ++r)
    for (int c = 1; c <= 78; ++c)
      if (r != 3 || c != 2) {
        EXPECT_EQ(cell(r, c), (Cell{' ', colour(ColourRole::EditText)})) << r << "," << c;
      }
}

TEST_F(Redraw, MonochromeDrawsALineFrame) {
  testing::ScriptedHost mono(80, 25, 7);
  test::EditorRig p(mono);
  p.console.screen.init_video();
  EXPECT_THROW(editor_loop(p.console, p.editor, p.files), testing::ScriptEnd);
  EXPECT_EQ(mono.screen.at(0, 0).ch, 0xDA);
  EXPECT_EQ(mono.screen.at(2, 0).ch, 0xC3);
  EXPECT_EQ(mono.screen.at(2, 79).ch, 0xB4);
  EXPECT_EQ(mono.screen.at(10, 79).ch, 0xB3);
  EXPECT_EQ(mono.screen.at(24, 79).ch, 0xD9);
  EXPECT_EQ(mono.screen.at(0, 5).ch, 0xC4);
  EXPECT_EQ(mono.screen.at(3, 2), (Cell{' ', 0x70}));
}

TEST_F(Redraw, CursorOnASeparatorMarksTheLineEndCell) {
  given("abc\nde", 3);
  run();
  EXPECT_EQ(host.screen.text(3, 2, 4), "abc ");
  EXPECT_TRUE(shows(3, 4, ColourRole::EditText));
  EXPECT_TRUE(shows(3, 5, ColourRole::EditCursor));
  EXPECT_EQ(host.screen.text(4, 2, 3), "de ");
  EXPECT_TRUE(shows(4, 4, ColourRole::EditText));  // the end of the text is not the cursor
}

TEST_F(Redraw, TabCellsAndTheCursorOnATab) {
  given("abcdef\tg", 6);
  run();
  EXPECT_EQ(host.screen.text(3, 2, 9), "abcdef  g");
  EXPECT_TRUE(shows(3, 8, ColourRole::EditCursor));  // column 6
  EXPECT_TRUE(shows(3, 9, ColourRole::EditText));    // column 7
  EXPECT_TRUE(shows(3, 10, ColourRole::EditText));

  // A selected TAB shows all its cells selected.
  keys().key(shifted(key::Right));
  run();
  EXPECT_TRUE(shows(3, 7, ColourRole::EditText));
  EXPECT_TRUE(shows(3, 8, ColourRole::EditSelection));
  EXPECT_TRUE(shows(3, 9, ColourRole::EditSelection));
  EXPECT_TRUE(shows(3, 10, ColourRole::EditText));  // g: the cursor is not marked while selecting
}

TEST_F(Redraw, SelectionAcrossALineEndIncludesTheLineEndCell) {
  given("ab\ncd", 1);
  keys().key(shifted(key::Right)).key(shifted(key::Right));
  run();
  EXPECT_EQ(state().anchor, 1);
  EXPECT_EQ(state().cursor, 3);
  EXPECT_TRUE(shows(3, 2, ColourRole::EditText));
  EXPECT_TRUE(shows(3, 3, ColourRole::EditSelection));  // b
  EXPECT_TRUE(shows(3, 4, ColourRole::EditSelection));  // the line end
  EXPECT_TRUE(shows(3, 5, ColourRole::EditText));
  EXPECT_TRUE(shows(4, 2, ColourRole::EditText));  // c, at the cursor, unmarked
  EXPECT_TRUE(shows(4, 4, ColourRole::EditText));  // no cursor cell at the text end either
}

TEST_F(Redraw, SelectionStartingAboveTheWindowIsShownFromTheFirstRow) {
  std::string s;
  for (int i = 0; i < 40; ++i) s += "row\n";
  given(s, 0);
  keys().key(shifted(key::CtrlPgDn));
  run();
  EXPECT_TRUE(selection_live());
  EXPECT_NE(state().top_line, 0);
  for (int r = 3; r <= 22; ++r) EXPECT_TRUE(shows(r, 2, ColourRole::EditSelection)) << r;
  EXPECT_TRUE(
      shows(23, 2, ColourRole::EditText));  // the empty last line holds the cursor, unmarked
}

TEST_F(Redraw, ALineOfExactlyTheWindowWidthShowsTheRightArrow) {
  std::string wide(76, 'w');
  given(wide + "\n\nshort", 0);
  run();
  EXPECT_EQ(host.screen.text(3, 2, 76), wide);
  EXPECT_EQ(cell(3, 78), (Cell{26, colour(ColourRole::EditArrow)}));
  EXPECT_EQ(cell(3, 1), (Cell{' ', colour(ColourRole::EditText)}));
  EXPECT_TRUE(shows(4, 78, ColourRole::EditText));

  // Its end cell must be visible: the view scrolls right by one.
  keys().key(key::End);
  run();
  EXPECT_EQ(state().left_column, 1);
  EXPECT_EQ(host.screen.text(3, 2, 76), std::string(75, 'w') + " ");
  EXPECT_TRUE(shows(3, 77, ColourRole::EditCursor));
  for (int r : {3, 4, 5}) EXPECT_EQ(cell(r, 1), (Cell{27, colour(ColourRole::EditArrow)})) << r;
  EXPECT_EQ(host.screen.text(5, 2, 5), "hort ");
  EXPECT_EQ(cell(6, 1), (Cell{' ', colour(ColourRole::EditText)}));  // below the text: blank
}

TEST_F(Redraw, ALongLineScrollsHorizontallyAndMarksBothEdges) {
  std::string line;
  for (int i = 0; i < 300; ++i) line.push_back(char('a' + i % 26));
  given(line + "\nnext", 150);
  run();
  // The cursor's column 150 is at the right edge of the window.
  EXPECT_EQ(state().left_column, 150 - 76 + 1);
  EXPECT_TRUE(shows(3, 2 + 75, ColourRole::EditCursor));
  EXPECT_EQ(cell(3, 77).ch, uint8_t(line[150]));
  EXPECT_EQ(cell(3, 1).ch, 27);
  EXPECT_EQ(cell(3, 78).ch, 26);
  EXPECT_EQ(host.screen.text(4, 2, 4), "    ");  // "next" lies left of the window
  EXPECT_EQ(cell(4, 1).ch, 27);
  EXPECT_EQ(cell(4, 78).ch, ' ');

  keys().key(key::Home);
  run();
  EXPECT_EQ(state().left_column, 0);
  EXPECT_EQ(host.screen.text(4, 2, 4), "next");
}

TEST_F(Redraw, EndOfALineWiderThan65535ColumnsShowsTheCursor) {
  // 8,200 TABs end at column 65,600; the "x" is there and the line-end cell
  // at 65,601.
  given(std::string(8200, '\t') + "x\nnext", 0);
  keys().key(key::End);
  run();
  EXPECT_EQ(state().left_column, 65601u - 76 + 1);
  EXPECT_EQ(cell(3, 76).ch, 'x');
  EXPECT_TRUE(shows(3, 77, ColourRole::EditCursor));
  EXPECT_EQ(cell(3, 1).ch, 27);
  EXPECT_EQ(cell(4, 1).ch, 27);

  // One back is the "x", a TAB further back its first cell.
  keys().key(key::Left).key(key::Left);
  run();
  EXPECT_EQ(state().left_column, 65601u - 76 + 1);
  EXPECT_TRUE(shows(3, 76 - 8, ColourRole::EditCursor));
  EXPECT_TRUE(shows(3, 76 - 7, ColourRole::EditText));

  keys().key(key::Home);
  run();
  EXPECT_EQ(state().left_column, 0u);
  EXPECT_TRUE(shows(3, 2, ColourRole::EditCursor));
  EXPECT_EQ(host.screen.text(4, 2, 4), "next");
}

TEST_F(Redraw, ASelectionReachingPastTheRightEdge) {
  // As a find or a compile error leaves it: cursor at the start, anchor far right.
  given(std::string(200, 'x') + "\nab", 0);
  state().anchor = 150;
  state().selection_count = 2;
  run();
  for (int c = 2; c <= 77; ++c) EXPECT_TRUE(shows(3, c, ColourRole::EditSelection)) << c;
  EXPECT_EQ(cell(3, 78), (Cell{26, colour(ColourRole::EditArrow)}));
  EXPECT_EQ(host.screen.text(4, 2, 3), "ab ");
  EXPECT_TRUE(shows(4, 2, ColourRole::EditText));
  EXPECT_TRUE(shows(4, 4, ColourRole::EditText));
}

TEST_F(Redraw, CursorBelowTheLastRowScrollsByOneLine) {
  std::string s;
  for (int i = 0; i < 30; ++i) s.append("l").append(std::to_string(i)).append("\n");
  given(s, 0);
  keys().key(key::PgDn).key(key::Down);
  run();
  EXPECT_EQ(state().top_line, editor().text.next_line_start(0));
  EXPECT_EQ(host.screen.text(3, 2, 3), "l1 ");
  EXPECT_EQ(host.screen.text(23, 2, 3), "l21");
  EXPECT_TRUE(shows(23, 2, ColourRole::EditCursor));

  // Back above the first row: the cursor's line becomes the first row.
  keys().key(key::Up).key(key::Up).key(key::Up).key(key::Up);
  for (int i = 0; i < 17; ++i) keys().key(key::Up);
  run();
  EXPECT_EQ(state().top_line, 0);
  EXPECT_EQ(host.screen.text(3, 2, 3), "l0 ");
}

TEST_F(Redraw, ALongJumpDownFindsTheTopLineInOneWalk) {
  // More than 256 lines between the old top line and the cursor.
  std::string s;
  for (int i = 0; i < 1000; ++i) s += std::to_string(i) + "\n";
  given(s + "end", 0);
  keys().key(key::End);  // no scroll yet
  run();
  state().cursor = editor().text.text_length();  // as a command might leave it, far below
  keys().key(key::Left).key(key::Right);
  run();
  EXPECT_EQ(host.screen.text(23, 2, 3), "end");
  EXPECT_EQ(host.screen.text(22, 2, 4), "999 ");
  EXPECT_EQ(host.screen.text(3, 2, 4), "980 ");
}

TEST_F(Redraw, ABurstOfKeysTypedAheadCostsOneRedraw) {
  // A global command, the last of 1,000 waiting keys, looks at the screen:
  // it still shows the text as the first redraw drew it.
  struct Probe {
    static void look(test::EditorRig& rig) {
      auto& screen = static_cast<testing::ScriptedHost&>(rig.host).screen;
      // Record what row 3 shows into the clipboard, where the test reads it.
      for (int c = 0; c < 4; ++c) rig.editor.clip.storage[c] = screen.at(3, 2 + c).ch;
      rig.editor.clip.clip_length = 4;
    }
  };
  const DispatchEntry<test::RigCommand> probe[] = {{key::AltP, Probe::look}};
  std::string typed;
  for (int i = 0; i < 999; ++i) typed.push_back(i % 40 == 39 ? '\r' : char('a' + i % 26));
  keys().type(typed).key(key::AltP);
  run(probe);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(editor().clip.storage.get()), 4), "    ");
  // The screen caught up when the keys were used up: the last lines typed,
  // the cursor after them.
  EXPECT_EQ(editor().text.text_length(), 999);
  EXPECT_EQ(host.screen.text(23, 2, 4), std::string(typed.substr(960, 4)));
  EXPECT_TRUE(shows(23, 2 + 39, ColourRole::EditCursor));
  EXPECT_EQ(host.keys.waits, 1);
}

TEST_F(Redraw, ASmallerScreenGetsASmallerWindow) {
  testing::ScriptedHost small(40, 10);
  test::EditorRig p(small);
  p.console.screen.init_video();
  test::fill_text(p.editor.text, std::string(36, 'q') + "\n");
  EXPECT_THROW(editor_loop(p.console, p.editor, p.files), testing::ScriptEnd);
  EXPECT_EQ(p.editor.state.window_width, 36);
  EXPECT_EQ(p.editor.state.window_height, 6);
  EXPECT_EQ(small.screen.text(1, 1, 38),
            " Run Load Save Quit" + std::string(7, ' ') + "BASIC Brimo ");
  EXPECT_EQ(small.screen.at(3, 38).ch, 26);
  EXPECT_EQ(small.screen.at(9, 20).ch, 0xDC);
}

}  // namespace
}  // namespace brimo
