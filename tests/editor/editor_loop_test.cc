// The editor loop driven by scripted keys: typing, deletion, movement, the
// goal column, selections and the word commands, as the text, the cursor and
// the anchor show them.
#include "editor/editor_loop.hh"

#include <string>
#include <vector>

#include "fixtures/editor_fixture.hh"

namespace brimo {
namespace {

using key::shifted;
using test::EditorScenario;

using EditorLoop = EditorScenario;

// Five keys insert five characters, a tab and a separator among them, so the cursor goes from 1 to
// 6. The modified flag must come from the typing, because filling the text clears it.
TEST_F(EditorLoop, TypingTabAndEnterInsertAtTheCursor) {
  given("xy", 1);
  keys().type("ab").key(key::Tab).key(key::Enter).type("c");
  run();
  EXPECT_EQ(text(), "xab\t\ncy");
  EXPECT_EQ(state().cursor, 6);
  EXPECT_TRUE(editor().text.modified);
}

// The selection is "wo", positions 6 and 7. It is removed before the insertion, so "W" lands at 6
// and the cursor ends at 7.
TEST_F(EditorLoop, TypingReplacesALiveSelection) {
  given("hello world", 6);
  keys().key(shifted(key::Right)).key(shifted(key::Right)).type("W");
  run();
  EXPECT_EQ(text(), "hello Wrld");
  EXPECT_EQ(state().cursor, 7);
  EXPECT_FALSE(selection_live());
}

// A refused character must not move the cursor either, so it stays at 10 through a letter, a tab
// and a separator.
TEST_F(EditorLoop, AFullTextRefusesTypedCharactersSilently) {
  given(std::string(kMaxText, 'a'), 10);
  keys().type("b").key(key::Tab).key(key::Enter);
  run();
  EXPECT_EQ(editor().text.text_length(), kMaxText);
  EXPECT_EQ(text().find_first_not_of('a'), std::string::npos);
  EXPECT_EQ(state().cursor, 10);
}

// The deletion of the selected character has to come before the test for room: the length drops to
// kMaxText - 1, the "b" fits, and the text is full again.
TEST_F(EditorLoop, TypingIntoAFullTextOverASelectionReplacesIt) {
  given(std::string(kMaxText, 'a'), 10);
  keys().key(shifted(key::Right)).type("b");
  run();
  EXPECT_EQ(editor().text.text_length(), kMaxText);
  EXPECT_EQ(editor().text.char_at(10), 'b');
  EXPECT_EQ(state().cursor, 11);
}

// One key pressed once with no selection: the text and cursor before it, then the text and cursor
// expected after it. In both texts "\n" stands for the separator, and the name labels a failure.
struct DeletionCase {
  const char* name;
  const char* before;
  uint16_t cursor;
  KeyCode key;
  const char* after;
  uint16_t cursor_after;
};

// The line keys differ in what they do with the separator. Shift-Del stops in front of it.
// Ctrl-Backspace takes the one that ends the line, but on the last line it leaves the one before,
// so "ab\ncd" becomes "ab\n".
TEST_F(EditorLoop, DeletionKeys) {
  const DeletionCase cases[] = {
      {"backspace at 0", "ab", 0, key::Backspace, "ab", 0},
      {"backspace", "ab", 2, key::Backspace, "a", 1},
      {"backspace joins lines", "ab\ncd", 3, key::Backspace, "abcd", 2},
      {"del at the end", "ab", 2, key::Del, "ab", 2},
      {"del joins lines", "ab\ncd", 2, key::Del, "abcd", 2},
      {"shift-backspace", "ab\ncdef", 5, key::ShiftBackspace, "ab\nef", 3},
      {"shift-del keeps the separator", "ab\ncdef\ngh", 4, shifted(key::Del), "ab\nc\ngh", 4},
      {"ctrl-backspace takes the separator", "ab\ncd\nef", 4, key::CtrlBackspace, "ab\nef", 3},
      {"ctrl-backspace on the last line", "ab\ncd", 4, key::CtrlBackspace, "ab\n", 3},
      {"ctrl-backspace on the only line", "abc", 1, key::CtrlBackspace, "", 0},
  };
  for (const DeletionCase& c : cases) {
    testing::ScriptedHost m;
    test::EditorRig p(m);
    p.console.screen.init_video();
    test::fill_text(p.editor.text, c.before);
    p.editor.state.cursor = c.cursor;
    m.keys.key(c.key);
    EXPECT_THROW(editor_loop(p.console, p.editor, p.files), testing::ScriptEnd);
    EXPECT_EQ(test::text_of(p.editor.text), c.after) << c.name;
    EXPECT_EQ(p.editor.state.cursor, c.cursor_after) << c.name;
  }
}

// The selection is "cd" and the cursor stands at its end, 4. A key that also did its usual work
// would take more, such as the rest of the line for Shift-Del. Afterwards the cursor is back at
// the selection start, 2.
TEST_F(EditorLoop, DeletionKeysDeleteOnlyALiveSelection) {
  // Each deletion key deletes exactly the two selected characters.
  for (KeyCode k :
       {key::Backspace, key::Del, key::ShiftBackspace, shifted(key::Del), key::CtrlBackspace}) {
    testing::ScriptedHost m;
    test::EditorRig p(m);
    p.console.screen.init_video();
    test::fill_text(p.editor.text, "abcdef\ngh");
    p.editor.state.cursor = 2;
    m.keys.key(shifted(key::Right)).key(shifted(key::Right)).key(k);
    EXPECT_THROW(editor_loop(p.console, p.editor, p.files), testing::ScriptEnd);
    EXPECT_EQ(test::text_of(p.editor.text), "abef\ngh") << k;
    EXPECT_EQ(p.editor.state.cursor, 2) << k;
  }
}

// The editor's state outlasts a run, so the second run starts with the selection of the first
// still live. Left then counts from the cursor at 4, not from the anchor at 1.
TEST_F(EditorLoop, SelectionLivesThroughOneFurtherCommand) {
  given("abcdef", 1);
  keys().key(shifted(key::Right)).key(shifted(key::Right)).key(shifted(key::Right));
  run();
  EXPECT_TRUE(selection_live());
  EXPECT_EQ(state().anchor, 1);
  EXPECT_EQ(state().cursor, 4);

  // Left drops it and moves one back from the moving end.
  keys().key(key::Left);
  run();
  EXPECT_FALSE(selection_live());
  EXPECT_EQ(state().cursor, 3);
  EXPECT_EQ(text(), "abcdef");
}

// The cursor cannot move below 0, so anchor and cursor coincide, and such an empty span must not
// count as live.
TEST_F(EditorLoop, ShiftLeftAtTheStartSelectsNothing) {
  given("abc", 0);
  keys().key(shifted(key::Left));
  run();
  EXPECT_FALSE(selection_live());
}

// Shift-End selects the whole text. If the selection outlived Esc, Backspace would empty the text
// instead of taking only the "f".
TEST_F(EditorLoop, EscDropsTheSelectionAtOnce) {
  given("abcdef", 0);
  keys().key(shifted(key::End)).key(key::Esc).key(key::Backspace);
  run();
  EXPECT_EQ(text(), "abcde");  // one character before the cursor, not the selection
  EXPECT_EQ(state().cursor, 5);
}

// Underscore and digit belong to the word, so "ab_1" is passed in one step from 5 to 0, and a
// further step stays at 0. Each key has its own run so that every stop can be recorded.
TEST_F(EditorLoop, WordMovementOverUnderscoreAndDigit) {
  given("ab_1 cd", 7);
  std::vector<uint16_t> seen;
  keys().key(key::CtrlLeft);
  run();
  seen.push_back(state().cursor);
  keys().key(key::CtrlLeft);
  run();
  seen.push_back(state().cursor);
  keys().key(key::CtrlLeft);
  run();
  seen.push_back(state().cursor);
  EXPECT_EQ(seen, (std::vector<uint16_t>{5, 0, 0}));

  keys().key(key::CtrlRight);
  run();
  EXPECT_EQ(state().cursor, 5);
  // Right goes to 6. No later word starts from there, so Ctrl-Right ends at the text length, 7.
  keys().key(key::Right).key(key::CtrlRight);  // from inside the last word
  run();
  EXPECT_EQ(state().cursor, 7);
}

// The cursor goes to the start of the next word and the anchor to that word's end, so here the
// cursor is the lower end. That lets the next press search on from the word just selected: 4 to 7,
// then 9 to 14 across the two spaces.
TEST_F(EditorLoop, ShiftCtrlRightSelectsOneWordAtATime) {
  given("one two  three", 0);
  keys().key(shifted(key::CtrlRight));
  run();
  EXPECT_TRUE(selection_live());
  EXPECT_EQ(state().cursor, 4);
  EXPECT_EQ(state().anchor, 7);
  // The word is shown selected.
  for (int c = 0; c < 14; ++c)
    EXPECT_TRUE(shows(3, 2 + c, c >= 4 && c < 7 ? ColourRole::EditSelection : ColourRole::EditText))
        << c;

  keys().key(shifted(key::CtrlRight));
  run();
  EXPECT_EQ(state().cursor, 9);
  EXPECT_EQ(state().anchor, 14);
  EXPECT_TRUE(selection_live());

  // At the end of the text no word starts: nothing stays selected.
  keys().key(shifted(key::CtrlRight));
  run();
  EXPECT_EQ(state().cursor, 14);
  EXPECT_FALSE(selection_live());
}

// The word is found from its middle, position 7, and spans 4 to 11 with the underscore and digit
// included.
TEST_F(EditorLoop, ShiftInsSelectsTheWordAtTheCursor) {
  given("say hello_2 now", 7);
  keys().key(shifted(key::Ins));
  run();
  EXPECT_TRUE(selection_live());
  EXPECT_EQ(state().cursor, 4);
  EXPECT_EQ(state().anchor, 11);

  // The moves count from the cursor at 4, not from the anchor, so seven of them reach the space at
  // 11.
  keys()
      .key(key::Right)
      .key(key::Right)
      .key(key::Right)
      .key(key::Right)
      .key(key::Right)
      .key(key::Right)
      .key(key::Right);
  keys().key(shifted(key::Ins));  // on the space
  run();
  EXPECT_EQ(state().cursor, 11);
  EXPECT_FALSE(selection_live());
}

TEST_F(EditorLoop, GoalColumnSurvivesAShortLine) {
  // Each run of the loop starts at its restart point, which forgets the goal
  // column: a run of vertical keys goes into one script.
  given("0123456789abc\nabc\n0123456789abc", 10);
  // The second line has only 3 characters and starts at 14, so goal column 10 is cut to its end,
  // 17.
  keys().key(key::Down);
  run();
  EXPECT_EQ(state().cursor, 14 + 3);
  // Put back because the run has ended and the goal column is gone: from 17 a further Down would
  // aim at column 3.
  state().cursor = 10;
  keys().key(key::Down).key(key::Down);
  run();
  EXPECT_EQ(state().cursor, 18 + 10);
  keys().key(key::Up).key(key::Up);
  run();
  EXPECT_EQ(state().cursor, 10);
  // Any other command forgets the goal column.
  keys().key(key::Down).key(key::Left).key(key::Down);
  run();
  EXPECT_EQ(state().cursor, 18 + 2);
}

// The middle line has only two characters, yet the second Down returns to column 8 of the line
// that starts at 14. The anchor stays at 8 through both.
TEST_F(EditorLoop, ShiftDownKeepsTheGoalColumnToo) {
  given("0123456789\nab\n0123456789", 8);
  keys().key(shifted(key::Down)).key(shifted(key::Down));
  run();
  EXPECT_EQ(state().cursor, 14 + 8);
  EXPECT_EQ(state().anchor, 8);
  EXPECT_TRUE(selection_live());
}

// Column 5 falls among the cells the tab covers, where no character starts. The cursor takes the
// tab's own position, 11, so the typed "y" goes in front of it.
TEST_F(EditorLoop, GoalColumnInsideATabLandsOnTheTab) {
  given("abcdefghij\n\tX", 5);
  keys().key(key::Down);
  run();
  EXPECT_EQ(state().cursor, 11);
  keys().type("y");
  run();
  EXPECT_EQ(text(), "abcdefghij\ny\tX");
}

TEST_F(EditorLoop, UpAndDownAtTheEndsStayOnTheLine) {
  given("abcdef\nxyz", 4);
  keys().key(key::Up);
  run();
  EXPECT_EQ(state().cursor, 4);
  keys().key(key::End).key(key::Down).key(key::Down);  // goal 6 on "xyz": its end
  run();
  EXPECT_EQ(state().cursor, 10);
}

// Separators go between the lines and not after the last one, so the text ends with the last
// numbered line and not with an empty one.
std::string numbered_lines(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i) s += '\n';
    s += "line " + std::to_string(i);
  }
  return s;
}

// Start of line i of numbered_lines.
uint16_t line_pos(const TextBuffer& text, int i) {
  uint16_t p = 0;
  for (int k = 0; k < i; ++k) p = text.next_line_start(p);
  return p;
}

TEST_F(EditorLoop, PageUpAndDown) {
  given(numbered_lines(100), 0);
  const TextBuffer& t = editor().text;
  keys().key(key::PgDn);  // to the last shown row
  run();
  EXPECT_EQ(state().cursor, line_pos(t, 20));
  EXPECT_EQ(state().top_line, 0);
  keys().key(key::PgDn);  // a whole window further; the view follows
  run();
  EXPECT_EQ(state().cursor, line_pos(t, 41));
  EXPECT_EQ(state().top_line, line_pos(t, 21));

  keys().key(key::Right).key(key::PgUp);  // to the first shown line's start
  run();
  EXPECT_EQ(state().cursor, line_pos(t, 21));
  keys().key(key::PgUp);
  run();
  EXPECT_EQ(state().cursor, 0);
  EXPECT_EQ(state().top_line, 0);
  keys().key(key::PgUp);  // at the first line: stays
  run();
  EXPECT_EQ(state().cursor, 0);
}

// The last line starts at 6. PgDn goes there from above, and also backwards from that line's end
// at 8.
TEST_F(EditorLoop, PageDownInAShortTextGoesToTheLastLineStart) {
  given("ab\ncd\nef", 1);
  keys().key(key::PgDn);
  run();
  EXPECT_EQ(state().cursor, 6);
  keys().key(key::End).key(key::PgDn);  // from the last line's end: its start
  run();
  EXPECT_EQ(state().cursor, 6);
}

TEST_F(EditorLoop, CtrlPgDnShowsTheLastLineInTheLastRow) {
  given(numbered_lines(100), 0);
  keys().key(key::CtrlPgDn);
  run();
  const TextBuffer& t = editor().text;
  EXPECT_EQ(state().cursor, t.text_length());
  EXPECT_EQ(state().top_line, line_pos(t, 79));
  EXPECT_EQ(host.screen.text(3, 2, 7), "line 79");
  EXPECT_EQ(host.screen.text(23, 2, 7), "line 99");
  EXPECT_TRUE(shows(23, 9, ColourRole::EditCursor));

  keys().key(key::CtrlPgUp);
  run();
  EXPECT_EQ(state().cursor, 0);
  EXPECT_EQ(state().top_line, 0);
  EXPECT_EQ(host.screen.text(3, 2, 7), "line 0 ");
}

// Both lines fit, so the view must not be moved to bring the last line down to the last row.
TEST_F(EditorLoop, CtrlPgDnInAShortTextKeepsItFromTheFirstRow) {
  given("ab\ncd", 0);
  keys().key(key::CtrlPgDn);
  run();
  EXPECT_EQ(state().top_line, 0);
  EXPECT_EQ(state().cursor, 5);
}

TEST_F(EditorLoop, SelectingMovementsGrowFromAFixedAnchor) {
  given(numbered_lines(3), 2);
  keys().key(shifted(key::End)).key(shifted(key::CtrlPgDn)).key(shifted(key::Home));
  run();
  EXPECT_EQ(state().anchor, 2);
  EXPECT_EQ(state().cursor, line_pos(editor().text, 2));
  EXPECT_TRUE(selection_live());
  // At the text start Shift-Ctrl-Left leaves the word there selected.
  keys().key(shifted(key::CtrlPgUp)).key(shifted(key::CtrlLeft));
  run();
  EXPECT_EQ(state().cursor, 0);
  EXPECT_EQ(state().anchor, 4);
  EXPECT_TRUE(selection_live());
}

TEST_F(EditorLoop, UnboundKeysDoNothing) {
  given("abc", 1);
  keys()
      .key(key::Ins)
      .key(key::CtrlEnter)
      .key(0x013B)
      .key(shifted(key::AltR))
      .key(0x0177)
      .key(0x0001);
  run();
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(state().cursor, 1);
}

// Global commands used by the tests below: they leave a mark in the text.
void mark_loaded(test::EditorRig& rig) {
  // The request is cleared by the command here; a test below expects it cleared as well when no
  // load command exists.
  rig.files.load_at_start = false;
  test::fill_text(rig.editor.text, "LOADED");
}
// The mark is appended at the end of the text and the cursor is left alone, so a test can tell it
// from what is typed at the cursor.
void mark_run(test::EditorRig& rig) {
  test::fill_text(rig.editor.text, "R");
}

// The load at start goes through the Alt-L entry: the test below never presses that key, yet its
// mark appears.
const DispatchEntry<test::RigCommand> kTestGlobals[] = {
    {key::AltR, mark_run},
    {key::AltL, mark_loaded},
};

// The text is empty at first and the load leaves the cursor at 0, so the "x" goes in front of the
// mark. Had the key been handled first, the same script would have cost or moved it.
TEST_F(EditorLoop, TheFileNamedAtStartIsLoadedAfterTheFirstRedraw) {
  rig.files.load_at_start = true;
  keys().type("x");
  run(kTestGlobals);
  EXPECT_EQ(text(),
            "xLOADED");  // the load ran before the key; the key went on at the restart point
  EXPECT_FALSE(rig.files.load_at_start);
  EXPECT_EQ(host.keys.waits, 1);
}

// No global commands are passed, so there is nothing to run for the request. It must still be
// cleared, and the key must still be typed.
TEST_F(EditorLoop, LoadAtStartWithoutALoadCommandGoesOn) {
  rig.files.load_at_start = true;
  keys().type("x");
  run();
  EXPECT_EQ(text(), "x");
  EXPECT_FALSE(rig.files.load_at_start);
}

// Alt-R appends its mark behind the cursor, giving "abR" with the cursor still at 2. The "z" then
// goes in at 2, which shows that the loop carries on after a global command.
TEST_F(EditorLoop, GlobalKeysRunWithTheProgram) {
  given("ab", 2);
  keys().key(key::AltR).type("z");
  run(kTestGlobals);
  EXPECT_EQ(text(), "abzR");
}

}  // namespace
}  // namespace brimo

namespace brimo {
namespace {

// Random keys on a small screen: after every redraw the view holds the
// cursor, and the one cursor cell on the screen is where the text says.
TEST(EditorLoopRandomKeys, TheCursorCellAlwaysShowsWhereTheCursorIs) {
  std::vector<KeyCode> pool = {'a', 'b', ' ', '_', '1'};
  pool.insert(pool.end(), std::begin(test::kEditingKeys), std::end(test::kEditingKeys));
  testing::ScriptedHost host(30, 10);
  test::EditorRig rig(host);
  rig.console.screen.init_video();
  Editor& editor = rig.editor;
  test::fill_text(editor.text, "first line\n\tsecond\n\nabc def_2 ghi jkl mno pqr stu vwx\nend");
  const uint8_t cursor_attr = rig.console.screen.colour(ColourRole::EditCursor);
  uint32_t seed = 12345;
  int keys_left = 4000;
  host.keys.on_wait = [&] {
    const EditorState& s = editor.state;
    const TextBuffer& t = editor.text;
    ASSERT_LE(s.cursor, t.text_length());
    ASSERT_LE(s.top_line, s.cursor);
    ASSERT_TRUE(s.top_line == 0 || t.char_at(uint16_t(s.top_line - 1)) == kSeparator);
    int row = 0;
    for (uint16_t p = s.top_line; t.line_end(p) < s.cursor; p = uint16_t(t.line_end(p) + 1)) ++row;
    ASSERT_LT(row, s.window_height);
    uint16_t column = t.display_column(s.cursor).value();
    ASSERT_GE(column, s.left_column);
    ASSERT_LT(column - s.left_column, s.window_width);
    int marked = 0;
    for (int r = 3; r < 3 + s.window_height; ++r)
      for (int c = 1; c < 29; ++c) marked += host.screen.at(r, c).attr == cursor_attr;
    if (s.selection_count == 0) {
      ASSERT_EQ(marked, 1);
      ASSERT_EQ(host.screen.at(3 + row, 2 + column - s.left_column).attr, cursor_attr);
    } else {
      ASSERT_EQ(marked, 0);
    }
    if (keys_left-- == 0) return;
    // Half the keys type, so the text grows past the window both ways.
    const KeyCode typing[] = {'a', 'b', ' ', 'c', key::Tab, key::Enter, 'd', 'e'};
    seed = seed * 1103515245 + 12345;
    if ((seed >> 12) & 1) {
      host.keys.key(typing[(seed >> 16) % std::size(typing)]);
    } else {
      host.keys.key(pool[(seed >> 16) % pool.size()]);
    }
  };
  EXPECT_THROW(editor_loop(rig.console, editor, rig.files), testing::ScriptEnd);
  EXPECT_EQ(keys_left, -1) << "an invariant failed part-way";
  EXPECT_GT(editor.text.text_length(), 0);
}

}  // namespace
}  // namespace brimo

namespace brimo {
namespace {

using FindKeys = test::EditorScenario;

// Alt-N finds from the cursor and leaves the match selected for one command,
// so typing replaces it.
TEST_F(FindKeys, AltNSelectsTheNextMatchAndTypingReplacesIt) {
  // The cursor stands on the first match, and a match there counts. The anchor goes to its start,
  // 3, and the cursor to its end, 7, so the next Alt-N searches on from 7 and finds the one on the
  // second line.
  given("10 GOTO 20\n20 GOTO 10", 3);
  const char pattern[] = "GOTO";
  std::copy(pattern, pattern + 4, editor().find.find_text.begin());
  keys().key(key::AltN);
  run();
  EXPECT_EQ(state().anchor, 3);
  EXPECT_EQ(state().cursor, 7);
  // Positions 3 to 6 are drawn in columns 5 to 8.
  for (int c = 5; c < 9; ++c) EXPECT_TRUE(shows(3, c, ColourRole::EditSelection)) << c;
  keys().key(key::AltN).type("G");
  run();
  EXPECT_EQ(text(), "10 GOTO 20\n20 G 10");
}

// Where the keyboard says a character may be an Alt key sent as the letter
// with its eighth bit (Alt-R as ò), a character that is one of the editor's
// Alt keys is not typed the first time: the menu line says why until the
// next key, and the same character next types it. Other characters type.
TEST_F(EditorLoop, ACharacterThatMayBeABoundAltKeyIsHeldBackOnceAndSaidSo) {
  static int runs = 0;
  static constexpr DispatchEntry<test::RigCommand> kGlobal[] = {
      {key::AltR, [](test::EditorRig&) { ++runs; }}};
  // The menu line from its spaces on, at each key wait.
  std::vector<std::string> menu_lines;
  bool coloured = true;  // the character and the Alt key in the keys' colour, the rest not
  keys().on_wait = [&] {
    menu_lines.push_back(host.screen.text(1, 20, 59));
    if (menu_lines.back()[1] != ' ') {
      coloured = coloured && shows(1, 21, ColourRole::DialogKey) &&
                 shows(1, 22, ColourRole::DialogText) && shows(1, 34, ColourRole::DialogKey);
    }
  };
  given("", 0);
  const auto gap = std::chrono::milliseconds(1);
  keys()
      .maybe_alt(0x95, key::AltR)  // ò: held back
      .pause(gap)
      .maybe_alt(0x95, key::AltR)  // ò again: typed
      .pause(gap)
      .maybe_alt(0x91, key::AltF)  // æ, the editor's Alt-F: held back
      .pause(gap)
      .key(key::Left)
      .pause(gap)
      .maybe_alt(0x91, key::AltF)  // æ after another key: held back again
      .pause(gap)
      .maybe_alt(0xA2, key::AltS)  // ó: typed, as nothing binds Alt-S here
      .maybe_alt(0x82, 0x0117)     // é: typed, as nothing binds Alt-I
      .pause(gap)
      .maybe_alt(0x95, key::AltR)  // ò with more keys after it (pasted): typed
      .type("!")
      .pause(gap)
      .key(key::AltR);
  run(kGlobal);
  EXPECT_EQ(text(), "\xA2\x82\x95!\x95");
  EXPECT_EQ(runs, 1);
  const std::string title = " BASIC Brimo ";
  const std::string quiet = std::string(46, ' ') + title;
  const std::string held_r = " \x95 not typed (Alt-R? see guide); \x95 again types" + title;
  const std::string held_f = " \x91 not typed (Alt-F? see guide); \x91 again types" + title;
  EXPECT_EQ(menu_lines,
            (std::vector<std::string>{held_r, quiet, held_f, quiet, held_f, quiet, quiet, quiet}));
  EXPECT_TRUE(coloured);
}

}  // namespace
}  // namespace brimo
