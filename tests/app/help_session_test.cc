// F1 in a whole session: the help of the word at the cursor in a box, or
// the list of keys; any other key closes the box and the editor comes back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/help_command.hh"
#include "app/key_list.hh"
#include "app/program.hh"
#include "editor/editor_keys.hh"
#include "help/help_table.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

// A session in steps: at each key wait the screen is kept and the next
// step's keys are queued (a box flushes keys typed ahead of it).
struct Session {
  explicit Session(uint8_t columns = 80, uint8_t rows = 25) : host(columns, rows) {
    program = std::make_unique<Program>(host);
    host.keys.on_wait = [this] {
      std::vector<std::string> rows;
      for (int r = 0; r <= host.screen.last_row(); ++r) rows.push_back(host.screen.row_text(r));
      screens.push_back(rows);
      if (next < steps.size()) {
        for (uint16_t k : steps[next]) host.keys.key(k);
        ++next;
      }
    };
  }
  Session& step(std::vector<uint16_t> keys) {
    steps.push_back(std::move(keys));
    return *this;
  }
  Session& step(std::string_view typed) {
    std::vector<uint16_t> keys;
    for (char c : typed) keys.push_back(uint8_t(c));
    return step(keys);
  }
  void run() {
    try {
      run_program(*program, "\r");
    } catch (const testing::ScriptEnd&) {
    }
  }
  uint8_t colour(ColourRole role) { return program->console.screen.colour(role); }

  testing::ScriptedHost host;
  std::unique_ptr<Program> program;
  std::vector<std::vector<uint16_t>> steps;
  size_t next = 0;
  // What each wait showed: the first is the editor before any key.
  std::vector<std::vector<std::string>> screens;
};

TEST(HelpSession, F1OnAWordShowsItsHelpInABox) {
  const struct {
    const char* text;
    std::vector<uint16_t> keys;  // after typing, before F1
    const char* syntax;
    const char* summary;
  } cases[] = {
      {"pause 100", {key::Home}, "PAUSE ms", "Waits ms milliseconds (0 to 65535)."},
      // Just after the word.
      {"x = 1 : HIGH", {}, "HIGH pin", "Makes the pin (0 to 7) an output and drives it high."},
      {"SEROUT 0, on300, (1)",
       {key::Home, key::CtrlRight, key::CtrlRight},
       "ON300 = 15",
       "Serial mode: 300 baud, inverted levels, open: drives one level only."},
      {"b3 = 5", {key::Home}, "B3", "Byte variable: the high byte of W1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Session s;
    std::vector<uint16_t> keys;
    for (char ch : std::string_view(c.text)) keys.push_back(uint8_t(ch));
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    keys.push_back(key::F1);
    s.step(keys).step({'x'});
    s.run();
    // The box is as wide as its widest line, centred; the syntax in the
    // key colour, a blank row, what the word does, and at the bottom "Hit
    // any key" with the title.
    ASSERT_GE(s.screens.size(), 2u);
    const std::vector<std::string>& box = s.screens[s.screens.size() - 2];
    const int width = int(std::max<size_t>(20, std::string(c.summary).size()));
    const int col = 40 - width / 2, row = 12 - 5 / 2 + 1;
    EXPECT_EQ(
        box[size_t(row)].substr(size_t(col), width),
        std::string(c.syntax) + std::string(size_t(width) - std::string(c.syntax).size(), ' '));
    EXPECT_EQ(box[size_t(row + 2)].substr(size_t(col), width), c.summary);
    EXPECT_EQ(box[size_t(row + 4)].substr(size_t(col), width),
              "Hit any key" + std::string(size_t(width) - 15, ' ') + "Help");
    // The key closed it: the editor is back, the typed 'x' not typed.
    const std::vector<std::string>& after = s.screens.back();
    EXPECT_EQ(after[size_t(row + 4)].find("Hit any key"), std::string::npos);
    EXPECT_EQ(s.program->editor.text.text_length(), std::string(c.text).size());
  }
}

// On the smallest screen a long syntax and summary are broken at blanks.
TEST(HelpSession, LongHelpIsBrokenIntoLinesOnASmallScreen) {
  Session s(64, 16);
  s.step("BUTTON").step({key::F1}).step({'x'});
  s.run();
  ASSERT_GE(s.screens.size(), 3u);
  const help::HelpEntry* e = help::find_entry("BUTTON");
  ASSERT_TRUE(e);
  // The rows of the box's text area, blanks trimmed, joined.
  const DialogBox& box = s.program->console.box;
  std::string joined;
  for (int r = box.origin_row; r < box.origin_row + box.height - 2; ++r) {
    std::string inside = s.screens[2][size_t(r)].substr(box.origin_col.value(), box.width);
    while (!inside.empty() && inside.back() == ' ') inside.pop_back();
    while (!inside.empty() && inside.front() == ' ') inside.erase(0, 1);
    if (!inside.empty()) joined += inside + " ";
  }
  EXPECT_NE(joined.find(std::string(e->syntax) + " " + std::string(e->summary)), std::string::npos)
      << ::testing::PrintToString(joined);
}

// Where the cursor is on no word the help knows: the keys, in two columns
// on a screen wide enough, the keys beyond the menu line among them.
TEST(HelpSession, F1ElsewhereListsTheKeys) {
  for (const char* text : {"", "HIGH 1 ", "loop: GOTO loop"}) {
    SCOPED_TRACE(text);
    Session s;
    if (*text) s.step(text);
    s.step({key::F1}).step({key::Esc});
    s.run();
    ASSERT_GE(s.screens.size(), 2u);
    std::string shown;
    for (const std::string& row : s.screens[s.screens.size() - 2]) shown += row + "\n";
    for (const char* line :
         {"Alt-Z, Ctrl-Z   undo", "Alt-Y, Ctrl-Y   redo", "Alt-H           assist mode on, off",
          "Alt-M           the Module window", "Alt-F           find and replace",
          "F1              help: word or keys"})
      EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    EXPECT_NE(shown.find("Keys"), std::string::npos) << shown;
    // Two entries share the first row of the list.
    EXPECT_NE(shown.find("Tab             insert a TAB         Alt-G"), std::string::npos) << shown;
    EXPECT_EQ(s.program->editor.text.text_length(), std::string(text).size());
  }
}

// On the smallest screen the list comes a page at a time.
TEST(HelpSession, TheKeyListPagesOnASmallScreen) {
  Session s(64, 16);
  s.step({key::F1}).step({key::PgDn}).step({key::PgDn}).step({key::PgUp}).step({key::PgDn});
  s.step({key::PgDn}).step({key::PgDn}).step({'q'});
  s.run();
  std::set<std::string> seen;
  std::string pages;
  for (const std::vector<std::string>& screen : s.screens) {
    for (const std::string& row : screen) {
      for (const KeyListEntry& e : key_list())
        if (row.find(std::string(e.keys) + " ") != std::string::npos &&
            row.find(e.what) != std::string::npos)
          seen.insert(std::string(e.keys));
      if (const size_t at = row.find("PgDn PgUp page "); at != std::string::npos)
        pages += row.substr(at + 15, 6) + ";";
    }
  }
  EXPECT_EQ(seen.size(), key_list().size());
  EXPECT_EQ(pages, "1 of 4;2 of 4;3 of 4;2 of 4;3 of 4;4 of 4;4 of 4;");
  // 'q' closed the list and typed nothing.
  EXPECT_EQ(s.program->editor.text.text_length(), 0);
}

// Every key a table binds has its line in the list.
TEST(KeyList, NamesEveryBoundKey) {
  std::set<KeyCode> listed;
  for (const KeyListEntry& e : key_list())
    for (KeyCode k : e.codes)
      if (k != 0) listed.insert(k);
  std::vector<KeyCode> bound;
  for (const auto& e : global_keys()) bound.push_back(e.code);
  for (const auto& e : editor_keys()) bound.push_back(e.code);
  for (const auto& e : movement_keys()) bound.push_back(e.code);
  for (const auto& e : history_keys()) bound.push_back(e.code);
  for (KeyCode k : bound) {
    if (k == key::News) continue;  // no key has its code
    EXPECT_TRUE(listed.count(k)) << std::hex << k;
  }
}

}  // namespace
}  // namespace brimo
