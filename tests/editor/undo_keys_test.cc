// Alt-Z and Alt-Y (and Ctrl-Z, Ctrl-Y) in the editor: what one step is, where
// the cursor and the selection come back, and what the screen shows.
#include <string>
#include <vector>

#include "fixtures/editor_fixture.hh"

namespace brimo {
namespace {

using key::shifted;
using UndoKeys = test::EditorScenario;

TEST_F(UndoKeys, CtrlBackspaceThenAltZGivesTheLineBack) {
  given("10 HIGH 1\n20 PAUSE 100\n30 LOW 1", 15);
  // Offset 15 is column 5 of the line that starts at 10, so the key takes text on both sides of
  // the cursor, and the undo has to put the cursor back inside the line.
  keys().key(key::CtrlBackspace);
  run();
  EXPECT_EQ(text(), "10 HIGH 1\n30 LOW 1");
  keys().key(key::AltZ);
  run();
  EXPECT_EQ(text(), "10 HIGH 1\n20 PAUSE 100\n30 LOW 1");
  EXPECT_EQ(state().cursor, 15);
  // The second line of the text is on screen row 4, from column 2, which puts the cursor cell at 2
  // + (15 - 10).
  EXPECT_EQ(host.screen.text(4, 2, 12), "20 PAUSE 100");
  EXPECT_TRUE(shows(4, 2 + 5, ColourRole::EditCursor));
  EXPECT_FALSE(editor().text.modified);  // the text as it was given
  keys().key(key::AltY);
  run();
  EXPECT_EQ(text(), "10 HIGH 1\n30 LOW 1");
  EXPECT_EQ(state().cursor, 10);
  EXPECT_TRUE(editor().text.modified);
}

struct StepCase {
  const char* name;
  // Pressed before the undo that is checked; the test adds that Alt-Z itself.
  std::vector<KeyCode> keys;
  // The text after one Alt-Z, from "ab" with the cursor at its end.
  const char* after_one_undo;
};

TEST(UndoSteps, ARunOfTypedCharactersIsOneStepEveryOtherKeyOneMore) {
  const StepCase cases[] = {
      {"a run", {'x', 'y', 'z'}, "ab"},
      {"Tab is its own step", {'x', key::Tab, 'y'}, "abx\t"},
      {"Enter ends the run", {'x', 'y', key::Enter, 'z', 'w'}, "abxy\n"},
      {"Enter alone", {'x', key::Enter}, "abx"},
      {"a movement ends the run", {'x', key::Left, 'y'}, "abx"},
      {"an unbound key ends it too", {'x', 0x013B, 'y'}, "abx"},
      {"Backspace is one step", {'x', 'y', key::Backspace}, "abxy"},
      {"each Backspace one", {key::Backspace, key::Backspace}, "a"},
      {"a paste", {'x', shifted(key::Left), key::AltC, key::End, key::AltV}, "abx"},
      {"Ctrl-Z is not typed", {'x', key::CtrlZ, key::CtrlZ}, "ab"},
      {"typing after an undo starts a new run", {'x', key::AltZ, 'y', 'z'}, "ab"},
  };
  // A new host and editor for each case, so none starts with the steps of another. In the paste
  // case "x" is selected and copied, End drops the selection and Alt-V makes "abxx", so one undo
  // gives "abx".
  for (const StepCase& c : cases) {
    testing::ScriptedHost m;
    test::EditorRig p(m);
    p.console.screen.init_video();
    test::fill_text(p.editor.text, "ab");
    p.editor.state.cursor = 2;
    for (KeyCode k : c.keys) m.keys.key(k);
    m.keys.key(key::AltZ);
    EXPECT_THROW(editor_loop(p.console, p.editor, p.files), testing::ScriptEnd);
    EXPECT_EQ(test::text_of(p.editor.text), c.after_one_undo) << c.name;
  }
}

TEST_F(UndoKeys, UndoBringsBackALiveSelectionForTheNextCommand) {
  // Each deletion key, typing and a paste over the selection "cd".
  for (KeyCode k : {key::Backspace, key::Del, key::ShiftBackspace, shifted(key::Del),
                    key::CtrlBackspace, KeyCode('X'), key::AltV, key::AltX}) {
    testing::ScriptedHost m;
    test::EditorRig p(m);
    p.console.screen.init_video();
    test::fill_text(p.editor.text, "abcdef\ngh");
    p.editor.state.cursor = 2;
    // All queued at once, so the first wait comes after the undo.
    m.keys.key(shifted(key::Right)).key(shifted(key::Right)).key(k).key(key::AltZ);
    bool looked = false;
    m.keys.on_wait = [&] {
      // The wait after the "Q" must add no key, or the script would never run out and the loop
      // never end.
      if (looked) return;
      looked = true;
      EXPECT_EQ(test::text_of(p.editor.text), "abcdef\ngh") << k;
      EXPECT_EQ(p.editor.state.cursor, 4) << k;
      EXPECT_EQ(p.editor.state.anchor, 2) << k;
      // Shown selected, and the next key acts on it.
      const uint8_t selected = p.console.screen.colour(ColourRole::EditSelection);
      // The first line is on row 3 from column 2, so "cd", at offsets 2 and 3, is in columns 4 and
      // 5.
      EXPECT_EQ(m.screen.at(3, 4).attr, selected) << k;
      EXPECT_EQ(m.screen.at(3, 5).attr, selected) << k;
      m.keys.type("Q");
    };
    EXPECT_THROW(editor_loop(p.console, p.editor, p.files), testing::ScriptEnd);
    // Without this, checks in a callback that never ran would pass unnoticed.
    EXPECT_TRUE(looked);
    EXPECT_EQ(test::text_of(p.editor.text), "abQef\ngh") << k;
  }
}

TEST_F(UndoKeys, RedoPutsTheCursorAfterTheChangeAndANewChangeDropsTheRest) {
  given("10 END", 0);
  // Three steps: "REM ", the Enter and "20". The two undos leave the last two to redo.
  keys().type("REM ").key(key::End).key(key::Enter).type("20").key(key::AltZ).key(key::AltZ);
  run();
  EXPECT_EQ(text(), "REM 10 END");
  EXPECT_EQ(state().cursor, 10);  // where Enter was typed
  keys().key(key::CtrlY);
  run();
  EXPECT_EQ(text(), "REM 10 END\n");
  EXPECT_EQ(state().cursor, 11);
  // The last line is empty, so Home stays at 11. "20" still waits for a redo when "!" is typed;
  // after that both redo keys must find nothing.
  keys().key(key::Home).type("!").key(key::AltY).key(key::CtrlY);
  run();
  EXPECT_EQ(text(), "REM 10 END\n!");  // the "20" went with the new change
  // Only "!", the Enter and "REM " are left to undo; the fourth Alt-Z must change nothing.
  keys().key(key::AltZ).key(key::AltZ).key(key::AltZ).key(key::AltZ);
  run();
  EXPECT_EQ(text(), "10 END");
  EXPECT_EQ(state().cursor, 0);
  EXPECT_FALSE(editor().text.modified);
}

TEST_F(UndoKeys, TheFindAndReplaceCycleUndoesMatchByMatch) {
  given("10 GOTO 10\n20 GOTO 10", 0);
  keys().key(key::AltF).type("GOTO").key(key::Enter).type("GOSUB").key(key::Enter);
  keys().key(key::AltV).key(key::AltN).key(key::AltV);
  run();
  EXPECT_EQ(text(), "10 GOSUB 10\n20 GOSUB 10");
  keys().key(key::AltZ);
  run();
  EXPECT_EQ(text(), "10 GOSUB 10\n20 GOTO 10");
  // GOSUB is one character longer than GOTO, so with the first match still replaced the second
  // lies at 15 to 19, not 14 to 18.
  EXPECT_EQ(state().anchor, 15);  // the second match selected again
  EXPECT_EQ(state().cursor, 19);
  keys().key(key::AltZ);
  run();
  EXPECT_EQ(text(), "10 GOTO 10\n20 GOTO 10");
  EXPECT_EQ(state().anchor, 3);
  EXPECT_EQ(state().cursor, 7);
}

TEST_F(UndoKeys, APasteThatOverflowsIsNoStep) {
  given(std::string(kMaxText - 1, 'a'), 0);
  keys().key(shifted(key::Right)).key(shifted(key::Right)).key(shifted(key::Right));
  // Alt-C ends the selection, so Del takes one character and leaves kMaxText - 2; the three copied
  // ones would make kMaxText + 1.
  keys().key(key::AltC).key(key::Del).key(key::AltV);  // one character too many
  bool box_shown = false;
  keys().on_wait = [&] {
    bool waits = false;
    for (int r = 0; r < 25; ++r)
      waits = waits || host.screen.row_text(r).find("Hit any key") != std::string::npos;
    if (!waits) return;
    box_shown = true;
    // The space answers the box. Had the refused paste been recorded, this Alt-Z would take back
    // that step and not the Del.
    keys().key(' ').key(key::AltZ);
  };
  run();
  EXPECT_TRUE(box_shown);
  EXPECT_EQ(editor().text.text_length(), kMaxText - 1);  // the Del undone
  EXPECT_EQ(state().cursor, 3);
  EXPECT_FALSE(editor().text.modified);
}

}  // namespace
}  // namespace brimo
