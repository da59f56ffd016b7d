// Cut, copy and paste through Alt-X, Alt-C and Alt-V, and the overflow box of
// a paste that would not fit.
#include "editor/clipboard.hh"

#include <cstring>
#include <string>

#include "fixtures/editor_fixture.hh"

namespace brimo {
namespace {

using key::shifted;
using test::EditorScenario;

using Clipboard = EditorScenario;

// Copies by clip_length and not up to a zero byte, because a line break is held in the clip as a
// zero: the three-byte clip "b\0c" would otherwise come back as "b".
std::string clip_of(const Editor& editor) {
  return std::string(reinterpret_cast<const char*>(editor.clip.storage.get()),
                     editor.clip.clip_length);
}

// The two shifted moves select positions 0 and 1 and leave the cursor at 2. Each paste then
// inserts "he" at the cursor and moves past it, so the cursor goes 2, 4, 6.
TEST_F(Clipboard, CopyThenPasteInsertsAtTheCursorAndKeepsTheClip) {
  given("hello world", 0);
  keys().key(shifted(key::Right)).key(shifted(key::Right)).key(key::AltC);
  run();
  EXPECT_EQ(clip_of(editor()), "he");
  EXPECT_EQ(text(), "hello world");
  // The highlight is gone at the next redraw.
  EXPECT_FALSE(selection_live());
  // Position p of the first line is drawn in row 3, column 2 + p: columns 2 and 3 are the copied
  // "he", column 4 is the cursor at position 2.
  EXPECT_TRUE(shows(3, 2, ColourRole::EditText));
  EXPECT_TRUE(shows(3, 3, ColourRole::EditText));
  EXPECT_TRUE(shows(3, 4, ColourRole::EditCursor));

  // Alt-V right after it inserts without deleting anything, twice.
  keys().key(key::AltV).key(key::AltV);
  run();
  EXPECT_EQ(text(), "hehehello world");
  EXPECT_EQ(state().cursor, 6);
  EXPECT_EQ(clip_of(editor()), "he");
}

// From cursor 3, two steps left select "bc" with the cursor at its start, two steps right select
// "de" with the cursor at its end. Both cuts must leave the cursor at the lower end, 1 and 3. Each
// direction gets its own host and rig, so no text or clip carries over.
TEST_F(Clipboard, CutLeavesTheCursorAtTheSelectionStartEitherWay) {
  for (KeyCode direction : {shifted(key::Left), shifted(key::Right)}) {
    testing::ScriptedHost m;
    test::EditorRig p(m);
    p.console.screen.init_video();
    test::fill_text(p.editor.text, "abcdef");
    p.editor.state.cursor = 3;
    m.keys.key(direction).key(direction).key(key::AltX);
    EXPECT_THROW(editor_loop(p.console, p.editor, p.files), testing::ScriptEnd);
    bool left = direction == shifted(key::Left);
    EXPECT_EQ(test::text_of(p.editor.text), left ? "adef" : "abcf");
    EXPECT_EQ(clip_of(p.editor), left ? "bc" : "de");
    EXPECT_EQ(p.editor.state.cursor, left ? 1 : 3);
    EXPECT_EQ(p.editor.state.selection_count, 0);
  }
}

// The clip is planted with "z" first, so that a cut or copy of nothing which emptied the clip
// would be noticed.
TEST_F(Clipboard, CutAndCopyWithoutASelectionDoNothing) {
  given("abc", 1);
  editor().clip.storage[0] = 'z';
  editor().clip.clip_length = 1;
  keys().key(key::AltX).key(key::AltC);
  run();
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(clip_of(editor()), "z");
}

TEST_F(Clipboard, PasteReplacesASelectionAndAnEmptyClipDeletesIt) {
  given("one two", 4);
  editor().clip.storage[0] = 'X';
  editor().clip.clip_length = 1;
  keys().key(shifted(key::End)).key(key::AltV);
  run();
  EXPECT_EQ(text(), "one X");
  EXPECT_EQ(state().cursor, 5);

  // With length 0 the stored 'X' no longer counts. The paste still deletes the selection, here the
  // whole text from 5 back to 0.
  editor().clip.clip_length = 0;
  keys().key(shifted(key::Home)).key(key::AltV);
  run();
  // The text must be empty here for the next step too, since given appends to the text that is
  // already there.
  EXPECT_EQ(text(), "");
  EXPECT_EQ(state().cursor, 0);

  // An empty clip without a selection: nothing.
  given("abc", 1);
  keys().key(key::AltV);
  run();
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(state().cursor, 1);
}

// Shift-Down goes from position 1 to column 1 of the next line, position 4, so the selection is
// "b", the separator and "c".
TEST_F(Clipboard, ASelectionAcrossLinesKeepsItsLineBreaks) {
  given("ab\ncd\nef", 1);
  keys().key(shifted(key::Down)).key(key::AltC).key(key::CtrlPgDn).key(key::AltV);
  run();
  // The length 3 is given explicitly, as a string built from the bare literal would end at its
  // zero.
  EXPECT_EQ(clip_of(editor()), std::string("b\0c", 3));
  EXPECT_EQ(text(), "ab\ncd\nefb\nc");
  // The pasted break starts a fourth line, which is drawn in row 3 + 3.
  EXPECT_EQ(host.screen.text(6, 2, 2), "c ");
}

// The boundary case: kMaxText - 3 characters plus 3 pasted make exactly kMaxText, which is still
// allowed.
TEST_F(Clipboard, APasteUpToTheCapacityFits) {
  given(std::string(kMaxText - 3, 'a'), 0);
  std::memcpy(editor().clip.storage.get(), "xyz", 3);
  editor().clip.clip_length = 3;
  keys().key(key::AltV);
  run();
  EXPECT_EQ(editor().text.text_length(), kMaxText);
  EXPECT_EQ(text().substr(0, 4), "xyza");
  EXPECT_EQ(state().cursor, 3);
}

// Deleting the one selected character would leave kMaxText - 4, and 5 more make kMaxText + 1. The
// check has to come before the deletion, or the refused paste would still cost a character.
TEST_F(Clipboard, APastePastTheCapacityShowsTheBoxAndChangesNothing) {
  given(std::string(kMaxText - 3, 'a'), 0);
  std::memcpy(editor().clip.storage.get(), "vwxyz", 5);
  editor().clip.clip_length = 5;
  std::string box_rows[3];
  int waits = 0;
  keys().on_wait = [&] {
    // Only the first wait is the box's. At the next one the editor is waiting again, and leaving
    // the script empty ends the run.
    if (waits++ != 0) return;
    // The box waits for its key: look at it, then give it one.
    for (int r = 0; r < 3; ++r) box_rows[r] = host.screen.text(12 + r, 24, 32);
    keys().key(key::Esc);
  };
  // Even in place of a selected character the paste is one too long.
  keys().key(shifted(key::Right)).key(key::AltV);
  run();
  EXPECT_EQ(box_rows[0], "ERROR \x04 Internal buffer overflow");
  EXPECT_EQ(box_rows[1], std::string(32, '\xC4'));
  EXPECT_EQ(box_rows[2], "Hit any key" + std::string(16, ' ') + "Paste");
  EXPECT_EQ(editor().text.text_length(), kMaxText - 3);
  EXPECT_EQ(text().find_first_not_of('a'), std::string::npos);
  EXPECT_EQ(clip_of(editor()), "vwxyz");
  EXPECT_FALSE(selection_live());
  // The redraw after the box shows the editor again.
  EXPECT_EQ(host.screen.text(12, 24, 32), std::string(32, ' '));
  EXPECT_TRUE(shows(12, 24, ColourRole::EditText));
}

// No key is given to the box, so the script ends while it is still open.
TEST_F(Clipboard, TheOverflowBoxColours) {
  given(std::string(kMaxText, 'a'), 0);
  editor().clip.storage[0] = 'b';
  editor().clip.clip_length = 1;
  testing::ScriptedDisplay& screen = host.screen;
  bool seen = false;
  keys().on_wait = [&] {
    if (seen) return;
    seen = true;
    // The 32 columns of the message run from 24 to 55. In row 14 "Hit any key" starts at 24 and
    // "Paste" at 24 + 11 + 16 = 51.
    EXPECT_EQ(screen.at(12, 24).attr, colour(ColourRole::ErrorText));
    EXPECT_EQ(screen.at(12, 55).attr, colour(ColourRole::ErrorText));
    EXPECT_EQ(screen.at(14, 24).attr, colour(ColourRole::DialogKey));
    EXPECT_EQ(screen.at(14, 51).attr, colour(ColourRole::TitleText));
    EXPECT_EQ(screen.at(11, 22).attr, colour(ColourRole::BoxFrame));
    EXPECT_EQ(screen.at(15, 30).attr, colour(ColourRole::BoxBottom));
  };
  keys().key(key::AltV);
  run();
  // Without this the test would pass even if the box never appeared, as the colour checks sit in
  // the hook.
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace brimo
