// Find and replace: the search itself, and the dialog that feeds it and the
// clipboard.
#include "editor/find.hh"

#include "fixtures/editor_fixture.hh"

namespace brimo::testing {
namespace {

using namespace std::literals;

// The find box on 80 x 25: origin at column 24, row 9.
constexpr int kBoxCol = 24, kFindRow = 11, kReplaceRow = 15, kHintRow = 17;

// Two levels are tested here: find_next on strings put straight into the editor, and the dialog
// driven by scripted keys. Both leave their result in the same state, with anchor and cursor as
// the two ends of the match.
class Find : public EditorTest {
 protected:
  // The copy has no bound, so the string must fit the array. Clearing first removes the tail of a
  // longer earlier string and leaves the zero that find_string reads up to.
  void set_find(std::string_view s) {
    editor().find.find_text.fill(0);
    std::copy(s.begin(), s.end(), editor().find.find_text.begin());
  }
  void set_replace(std::string_view s) {
    editor().find.replace_text.fill(0);
    std::copy(s.begin(), s.end(), editor().find.replace_text.begin());
  }
  std::string find_string() {
    return reinterpret_cast<const char*>(editor().find.find_text.data());
  }
  std::string replace_string() {
    return reinterpret_cast<const char*>(editor().find.replace_text.data());
  }
  // No terminator is written: clip_length alone says where the contents end, so the clipboard can
  // hold zero bytes.
  void set_clip(std::string_view s) {
    std::copy(s.begin(), s.end(), editor().clip.storage.get());
    editor().clip.clip_length = uint16_t(s.size());
  }
  std::string clip() {
    return std::string(reinterpret_cast<const char*>(editor().clip.storage.get()),
                       editor().clip.clip_length);
  }
  // Keys must be queued beforehand or supplied through at_waits. A script too short to close the
  // dialog fails here.
  void run_dialog() {
    bool out = ran_out([&] { find_dialog(console(), editor()); });
    EXPECT_FALSE(out) << "the dialog waited for more keys";
  }
};

struct Search {
  const char* name;
  std::string_view text;
  uint16_t cursor;
  std::string_view pattern;
  int anchor;  // -1: no match
  int end;
};

// GoogleTest uses this to print the parameter; without it a failure would show the bytes of the
// struct.
void PrintTo(const Search& s, std::ostream* os) {
  *os << s.name;
}

const std::string k31(31, 'p');
const std::string kLong = k31 + "q";                     // 32 characters
const std::string kLongText = k31 + "x " + kLong + "!";  // only the second is whole

// The rows hold views into kLong and kLongText, so those strings must be defined above, to be
// constructed first. In LineFeedMatchesLineEnd the pattern fails at 1, where a blank follows "ab",
// and fits at 5, its line feed matching the zero at 7: anchor 5, cursor 8. In LineFeedNeedsLineEnd
// the end of the text does not count as a line end.
const Search kSearches[] = {
    {"CaseSensitive", "ABC abc", 0, "abc", 4, 7},
    {"UpperOnly", "ABC abc", 0, "ABC", 0, 3},
    {"LineFeedMatchesLineEnd", "xab cab\0ab"sv, 0, "ab\n", 5, 8},
    {"LineFeedNeedsLineEnd", "ab ab"sv, 0, "ab\n", -1, 0},
    {"StartsAtCursor", "xx ab ab", 3, "ab", 3, 5},
    {"FromCursorOnward", "xx ab ab", 4, "ab", 6, 8},
    {"NoWrapToStart", "ab xx", 1, "ab", -1, 0},
    {"PatternAtTextEnd", "xxab", 0, "ab", 2, 4},
    {"PatternRunsPastEnd", "xxa", 0, "ab", -1, 0},
    {"CursorAtTextEnd", "ab", 2, "ab", -1, 0},
    {"EmptyText", "", 0, "a", -1, 0},
    {"FullLengthPattern", kLongText, 0, kLong, 33, 65},
    {"EmptyPatternDoesNothing", "abc", 0, "", -1, 0},
};

class FindNext : public Find, public ::testing::WithParamInterface<Search> {};

TEST_P(FindNext, Selects) {
  const Search& s = GetParam();
  set_text(s.text);
  set_find(s.pattern);
  editor().state.cursor = s.cursor;
  // No match in the table gives anchor 1 or count 1, so finding both unchanged shows that a failed
  // search left the selection alone.
  editor().state.anchor = 1;
  editor().state.selection_count = 1;
  text().modified = false;
  find_next(editor());
  if (s.anchor < 0) {
    EXPECT_EQ(editor().state.cursor, s.cursor);
    EXPECT_EQ(editor().state.anchor, 1);
    EXPECT_EQ(editor().state.selection_count, 1);
  } else {
    EXPECT_EQ(editor().state.anchor, s.anchor);
    EXPECT_EQ(editor().state.cursor, s.end);
    EXPECT_EQ(editor().state.selection_count, 2);
  }
  EXPECT_EQ(text_string(), std::string(s.text));
  EXPECT_FALSE(text().modified);
}

INSTANTIATE_TEST_SUITE_P(Table, FindNext, ::testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Find, SecondFindNextSelectsNextOccurrence) {
  set_text("ab ab ab");
  set_find("ab");
  editor().state.cursor = 3;
  // Selects 3 to 5 and leaves the cursor at 5. The next search goes on from there; from the anchor
  // it would find the same match again.
  find_next(editor());
  EXPECT_EQ(editor().state.anchor, 3);
  find_next(editor());
  EXPECT_EQ(editor().state.anchor, 6);
  EXPECT_EQ(editor().state.cursor, 8);
}

TEST_F(Find, DialogSearchesAndPutsReplacementInClipboard) {
  set_text(
      "10 PRINT A\0"
      "20 PRINT B"sv);
  set_find("OLD");
  set_replace("LET");
  set_clip("old clip");
  // The old find string is replaced by what is typed; the old replacement is kept.
  host.keys.type("PRINT").key(key::Enter).key(key::Enter);
  // The first Enter takes the find string, the second takes the replacement and starts the search.
  run_dialog();
  EXPECT_EQ(find_string(), "PRINT");
  EXPECT_EQ(clip(), "LET");
  EXPECT_EQ(editor().state.anchor, 3);
  EXPECT_EQ(editor().state.cursor, 8);
  EXPECT_EQ(editor().state.selection_count, 2);
  // The box as it stays until the next redraw.
  EXPECT_EQ(screen_text(9, kBoxCol + 9, 14), "String to Find");
  EXPECT_EQ(screen_text(13, kBoxCol + 7, 18), "Replacement String");
  // The explicit count keeps the zero in the expected string: the cell after the typed text holds
  // character 0, not a blank.
  EXPECT_EQ(screen_text(kFindRow, kBoxCol, 6), std::string("PRINT\0", 6));
  EXPECT_EQ(screen_text(kReplaceRow, kBoxCol, 4), std::string("LET\0", 4));
  EXPECT_TRUE(all_in(kFindRow, kBoxCol, 32, ColourRole::FieldText));
  EXPECT_TRUE(all_in(kReplaceRow, kBoxCol, 32, ColourRole::FieldText));
  EXPECT_EQ(screen_text(kHintRow, kBoxCol, 32), "Searching...                Find");
  EXPECT_TRUE(all_in(kHintRow, kBoxCol, 21, ColourRole::DialogText));
  EXPECT_TRUE(all_in(kHintRow, kBoxCol + 28, 4, ColourRole::TitleText));
}

TEST_F(Find, DialogScreens) {
  set_replace("old rep");
  // First the find field with its cursor, the replacement shown without one.
  at_waits.push_back([&] {
    EXPECT_EQ(screen_text(kHintRow, kBoxCol, 32), "ESC Cancel                  Find");
    EXPECT_EQ(host.screen.at(kFindRow, kBoxCol).attr, colour(ColourRole::FieldCursor));
    EXPECT_EQ(screen_text(kReplaceRow, kBoxCol, 7), "old\x07rep");
    EXPECT_TRUE(all_in(kReplaceRow, kBoxCol, 32, ColourRole::FieldText));
    host.keys.type("x").key(key::Enter);
  });
  // Then the replacement field, with the keys to go on.
  at_waits.push_back([&] {
    EXPECT_EQ(screen_text(kHintRow, kBoxCol, 32), "ENTER Go   ESC Cancel       Find");
    EXPECT_TRUE(all_in(kHintRow, kBoxCol, 5, ColourRole::DialogKey));
    EXPECT_TRUE(all_in(kHintRow, kBoxCol + 5, 6, ColourRole::DialogText));
    EXPECT_EQ(host.screen.at(kReplaceRow, kBoxCol).attr, colour(ColourRole::FieldCursor));
    host.keys.key(key::Esc);
  });
  run_dialog();
  // Shows that both callbacks ran; a wait that never came would otherwise skip its checks
  // unnoticed.
  EXPECT_TRUE(at_waits.empty());
}

TEST_F(Find, ReplacementWithLineBreakOrEmpty) {
  set_text("a x b x");
  set_find("x");
  host.keys.key(key::Enter).type("A").key(key::CtrlEnter).type("B").key(key::Enter);
  run_dialog();
  // The line break is a line feed in the stored replacement but a zero in the clipboard, as line
  // ends are in the text.
  EXPECT_EQ(clip(), "A\0B"sv);
  EXPECT_EQ(replace_string(), "A\nB");
  EXPECT_EQ(editor().state.anchor, 2);

  // Alt-N from there finds the next match; an emptied replacement empties the clipboard.
  host.keys.key(key::Enter).key(key::CtrlBackspace).key(key::Enter);
  // The first match left the cursor at 3, so this search selects 6 to 7.
  run_dialog();
  EXPECT_EQ(editor().clip.clip_length, 0);
  EXPECT_EQ(editor().state.anchor, 6);
  EXPECT_EQ(editor().state.cursor, 7);
}

TEST_F(Find, EscOnFindFieldChangesNothing) {
  set_text("abc abc");
  set_find("abc");
  set_replace("r");
  set_clip("clip");
  // From 1 a search would select 4 to 7, so a cursor still at 1 shows that none was made.
  editor().state.cursor = 1;
  host.keys.type("zzz").key(key::Esc);
  run_dialog();
  EXPECT_EQ(find_string(), "abc");
  EXPECT_EQ(replace_string(), "r");
  EXPECT_EQ(clip(), "clip");
  EXPECT_EQ(editor().state.cursor, 1);
  EXPECT_EQ(editor().state.selection_count, 0);
}

TEST_F(Find, EscOnReplacementKeepsFindStringOnly) {
  set_text("abc abc");
  set_find("old");
  set_replace("r");
  set_clip("clip");
  host.keys.type("abc").key(key::Enter).type("new").key(key::Esc);
  run_dialog();
  // The find string is stored once Enter leaves its field; the replacement and the clipboard wait
  // for the second Enter.
  EXPECT_EQ(find_string(), "abc");
  EXPECT_EQ(replace_string(), "r");
  EXPECT_EQ(clip(), "clip");
  EXPECT_EQ(editor().state.cursor, 0);
  EXPECT_EQ(editor().state.selection_count, 0);
  // No search was made: the bottom line still offers the keys.
  EXPECT_EQ(screen_text(kHintRow, kBoxCol, 5), "ENTER");
}

TEST_F(Find, FullFieldPatternFromDialog) {
  set_text(kLongText);
  host.keys.type(kLong).key(key::Enter).key(key::Enter);
  run_dialog();
  EXPECT_EQ(find_string(), kLong);
  // At 0 only 31 characters match, as the text has an x where the pattern has its q. The whole
  // match starts at 31 + 2 = 33 and ends at 33 + 32 = 65.
  EXPECT_EQ(editor().state.anchor, 33);
  EXPECT_EQ(editor().state.cursor, 65);
}

}  // namespace
}  // namespace brimo::testing
