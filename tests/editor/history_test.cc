// The edit history on its own: its bounds in steps and in characters kept,
// a command too big to keep, the changes of one command as one step, and a
// load's file name coming back with its text.
#include "editor/history.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_state.hh"
#include "editor/text_buffer.hh"

namespace brimo::testing {
namespace {

// The history on its own, with commands bracketed as the editor loop does.
struct Document {
  Document() { text.observe(&history); }
  template <class F>
  void command(F&& change, CommandKind kind = CommandKind::Other) {
    history.begin_command(kind, text, state, name);
    change();
    history.end_command(text, state, name);
  }
  bool undo() {
    bool done = false;
    command([&] { done = history.undo(text, state, name); });
    return done;
  }
  bool redo() {
    bool done = false;
    command([&] { done = history.redo(text, state, name); });
    return done;
  }
  std::string contents() const {
    std::string out;
    for (uint16_t p = 0; p < text.text_length(); ++p) out.push_back(char(text.char_at(p)));
    return out;
  }

  TextBuffer text;
  EditorState state;
  FileName name{};
  History history;
};

TEST(HistoryBounds, AtMost4096StepsTheOldestGoing) {
  auto doc = std::make_unique<Document>();
  for (int i = 0; i < 5000; ++i)
    doc->command(
        [&] { doc->state.cursor = doc->text.insert_char(doc->text.text_length(), 'a' + i % 26); });
  EXPECT_EQ(doc->text.text_length(), 5000);  // no edit was refused
  EXPECT_EQ(doc->history.undo_steps(), History::kStepLimit);
  int undone = 0;
  while (doc->undo()) ++undone;
  EXPECT_EQ(undone, 4096);
  EXPECT_EQ(doc->text.text_length(), 5000 - 4096);
  EXPECT_EQ(doc->state.cursor, 5000 - 4096);
  while (doc->redo()) {
  }
  EXPECT_EQ(doc->text.text_length(), 5000);
  EXPECT_EQ(doc->contents().substr(4990), "yzabcdefgh");
}

TEST(HistoryBounds, AtMostAMebibyteOfCharactersTheOldestGoing) {
  auto doc = std::make_unique<Document>();
  std::vector<uint8_t> run(60000);
  std::vector<std::string> texts;
  for (int i = 0; i < 20; ++i) {
    // Each step replaces the whole text: 60,000 characters out, 60,000 in.
    std::fill(run.begin(), run.end(), uint8_t('A' + i));
    doc->command([&] {
      doc->text.delete_run(0, doc->text.text_length());
      doc->text.insert_run(0, run.data(), uint16_t(run.size()));
    });
    texts.push_back(doc->contents());
    EXPECT_LE(doc->history.bytes_kept(), History::kByteLimit);
  }
  // 120,000 characters a step (the first only 60,000): eight fit.
  EXPECT_EQ(doc->history.undo_steps(), 8u);
  for (int i = 18; i >= 11; --i) {
    ASSERT_TRUE(doc->undo());
    EXPECT_TRUE(doc->contents() == texts[i]) << i;
  }
  EXPECT_FALSE(doc->undo());
  EXPECT_TRUE(doc->contents() == texts[11]);
}

TEST(HistoryBounds, ACommandTooBigToKeepStillEdits) {
  auto doc = std::make_unique<Document>();
  doc->command([&] { doc->text.insert_char(0, 'x'); });
  doc->text.modified = false;  // as if saved here
  doc->command([] {});
  // 10,000 scattered insertions in one command: more changes than the
  // history holds. The edit goes through; nothing before it can be undone.
  doc->command([&] {
    for (int i = 0; i < 10000; ++i)
      doc->text.insert_char(uint16_t(i % 2 ? 0 : doc->text.text_length()), 'y');
  });
  EXPECT_EQ(doc->text.text_length(), 10001);
  EXPECT_FALSE(doc->undo());
  EXPECT_EQ(doc->text.text_length(), 10001);
  EXPECT_TRUE(doc->text.modified);
  // The history works again from there.
  doc->command([&] { doc->text.delete_run(0, 5000); });
  EXPECT_TRUE(doc->undo());
  EXPECT_EQ(doc->text.text_length(), 10001);
  EXPECT_TRUE(doc->text.modified);  // the saved text cannot be reached any more
}

TEST(History, ScatteredChangesOfOneCommandAreOneStep) {
  auto doc = std::make_unique<Document>();
  const std::string start = "10 A\n20 B\n30 C";
  doc->text.assign(reinterpret_cast<const uint8_t*>(start.data()), uint16_t(start.size()));
  doc->text.modified = false;
  doc->command([&] {
    doc->text.insert_char(14, '!');
    doc->text.delete_char(3);
    doc->text.insert_run(0, reinterpret_cast<const uint8_t*>("++"), 2);
    doc->state.cursor = 2;
  });
  EXPECT_EQ(doc->contents(), "++10 \n20 B\n30 C!");
  EXPECT_TRUE(doc->undo());
  EXPECT_EQ(doc->contents(), start);
  EXPECT_FALSE(doc->text.modified);
  EXPECT_EQ(doc->state.cursor, 0);
  EXPECT_TRUE(doc->redo());
  EXPECT_EQ(doc->contents(), "++10 \n20 B\n30 C!");
  EXPECT_EQ(doc->state.cursor, 2);
  EXPECT_TRUE(doc->text.modified);
}

TEST(History, TheFileNameOfALoadComesBackWithItsText) {
  auto doc = std::make_unique<Document>();
  std::string old_text(kMaxText, 'o');
  doc->text.assign(reinterpret_cast<const uint8_t*>(old_text.data()), kMaxText);
  doc->name[0] = 'A';
  doc->state.cursor = 65000;
  doc->state.top_line = 64000;
  doc->state.left_column = 900;
  doc->command([] {});  // the text as it stands is modified
  std::string file = "10 END\r\n";
  doc->command([&] {
    doc->name[0] = 'B';
    doc->text.load_disk_form(reinterpret_cast<uint8_t*>(file.data()), uint16_t(file.size()));
    doc->state.cursor = doc->state.top_line = doc->state.left_column = 0;
  });
  EXPECT_EQ(doc->contents(), std::string("10 END\0", 7));
  EXPECT_FALSE(doc->text.modified);
  ASSERT_TRUE(doc->undo());
  EXPECT_TRUE(doc->contents() == old_text);
  EXPECT_EQ(doc->name[0], 'A');
  EXPECT_TRUE(doc->text.modified);
  EXPECT_EQ(doc->state.cursor, 65000);
  EXPECT_EQ(doc->state.top_line, 64000);
  EXPECT_EQ(doc->state.left_column, 900);
  ASSERT_TRUE(doc->redo());
  EXPECT_EQ(doc->contents(), std::string("10 END\0", 7));
  EXPECT_EQ(doc->name[0], 'B');
  EXPECT_FALSE(doc->text.modified);
  EXPECT_EQ(doc->state.cursor, 0);
}

}  // namespace
}  // namespace brimo::testing
