// The gap buffer: editing against a plain string model, line navigation, and
// the two conversions between the edit form and the file form.
#include "editor/text_buffer.hh"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "fixtures/editor_fixture.hh"

namespace brimo {
namespace {

using test::fill_text;
using test::text_of;

// Puts bytes into the text as they are, closed layout.
void load_bytes(TextBuffer& text, const std::string& bytes) {
  text.assign(reinterpret_cast<const uint8_t*>(bytes.data()), uint16_t(bytes.size()));
}

// The storage from offset 0, which is the text when it lies contiguous.
std::string contiguous(const TextBuffer& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.text_length());
}

TEST(TextBuffer, EditsMatchAPlainStringWhereverTheGapLies) {
  TextBuffer text;
  std::string model;
  std::mt19937 rng(7);
  for (int step = 0; step < 20000; ++step) {
    int what = int(rng() % 10);
    if (what < 6 || model.empty()) {
      uint16_t p = uint16_t(rng() % (model.size() + 1));
      char ch = "ab\t\0xyz"[rng() % 7];
      EXPECT_EQ(text.insert_char(p, uint8_t(ch)), p + 1);
      model.insert(model.begin() + p, ch);
    } else if (what < 9) {
      uint16_t p = uint16_t(rng() % model.size());
      text.delete_char(p);
      model.erase(p, 1);
    } else {
      text.close_gap();
      ASSERT_EQ(contiguous(text), model);
    }
    ASSERT_EQ(text.text_length(), model.size());
    if (step % 97 == 0) {
      const uint16_t length = uint16_t(model.size());
      for (uint16_t p = 0; p < length; ++p) ASSERT_EQ(text.char_at(p), uint8_t(model[p])) << p;
      // Line scans and display columns against a naive walk of the model.
      for (uint16_t p = 0; p <= length; p += 3) {
        size_t start = 0;
        if (p > 0) {
          size_t sep = model.rfind('\0', p - 1);
          if (sep != std::string::npos) start = sep + 1;
        }
        size_t end = model.find('\0', p);
        if (end == std::string::npos) end = model.size();
        ASSERT_EQ(text.line_start(p), start) << p;
        ASSERT_EQ(text.line_end(p), end) << p;
        uint16_t column = 0;
        for (size_t q = start; q < p; ++q)
          column = TextBuffer::advance_column(column, uint8_t(model[q]));
        ASSERT_EQ(text.display_column(p).value(), column) << p;
      }
    }
  }
}

TEST(TextBuffer, GapAtTheStorageTopWrapsToNothingAfterTheGap) {
  TextBuffer text;
  fill_text(text, "abc");
  text.delete_char(2);  // the gap moves before "c", which sits at offset 65,535
  // Nothing after the gap: the text lies at its own offsets again.
  EXPECT_TRUE(text.contiguous());
  EXPECT_EQ(contiguous(text), "ab");
  EXPECT_EQ(text_of(text), "ab");
  text.close_gap();
  EXPECT_EQ(text.insert_char(2, 'd'), 3);  // at the end of a closed text: no copy needed
  EXPECT_TRUE(text.contiguous());
  EXPECT_EQ(contiguous(text), "abd");
  EXPECT_TRUE(text.modified);
}

TEST(TextBuffer, LineNavigation) {
  TextBuffer empty;
  EXPECT_EQ(empty.line_start(0), 0);
  EXPECT_EQ(empty.line_end(0), 0);
  EXPECT_EQ(empty.previous_line_start(0), 0);
  EXPECT_EQ(empty.next_line_start(0), 0);

  TextBuffer text;
  fill_text(text, "ab\ncde\nf");  // lines at 0, 3, 7
  text.delete_char(4);            // open the gap in the middle: "ab\nce\nf"
  text.insert_char(4, 'd');
  EXPECT_EQ(text.previous_line_start(1), 0);  // first line has no predecessor
  EXPECT_EQ(text.previous_line_start(5), 0);
  EXPECT_EQ(text.next_line_start(1), 3);
  EXPECT_EQ(text.next_line_start(8), 7);  // the last line stays
  EXPECT_EQ(text.line_end(3), 6);
  EXPECT_EQ(text.line_start(6), 3);  // the separator belongs to its line
}

TEST(TextBuffer, DisplayColumnAndGoalColumnAroundTabs) {
  TextBuffer text;
  fill_text(text, "abc\tx\nabcdefgh\ty\n\tz\nqr");
  EXPECT_EQ(text.display_column(4).value(), 8);         // after a TAB at column 3
  EXPECT_EQ(text.display_column(15).value(), 16);       // after a TAB at column 8
  EXPECT_EQ(text.seek_goal_column(18, Column(5)), 17);  // goal inside a leading TAB: on the TAB
  EXPECT_EQ(text.seek_goal_column(21, Column(5)), 22);  // "qr" is shorter: its end
  EXPECT_EQ(text.seek_goal_column(0, Column(8)), 4);    // just after the TAB
}

std::string repeated_lines(size_t total, size_t line) {
  std::string s;
  while (s.size() < total) s.push_back(s.size() % line == line - 1 ? '\0' : 'a');
  return s;
}

struct DiskCase {
  const char* name;
  std::string file_bytes;
  bool keep_separators;
  std::string edit_form;
};

TEST(TextBuffer, FromDiskFormCases) {
  const DiskCase cases[] = {
      {"crlf", std::string("A\r\nB"), false, std::string("A\0B", 3)},
      {"lone lf ends a line", "A\nB", false, std::string("A\0B", 3)},
      {"lone cr", "A\rB", false, std::string("A\0B", 3)},
      {"lf cr is two line ends", "A\n\rB", false, std::string("A\0\0B", 4)},
      {"ctrl z ends",
       "A\x1A"
       "B",
       false, "A"},
      {"nul dropped", std::string("A\0B", 3), false, "AB"},
      {"other controls dropped, tab kept",
       "A\x01\t\x1F"
       "B\xFF",
       false, "A\tB\xFF"},
      {"keep separators", std::string("A\0B\r\nC", 6), true, std::string("A\0B\0C", 5)},
      {"empty", "", false, ""},
      {"crlf at the end", "A\r\n", false, std::string("A\0", 2)},
  };
  for (const DiskCase& c : cases) {
    TextBuffer text;
    load_bytes(text, c.file_bytes);
    text.from_disk_form(c.keep_separators);
    std::string edit;
    for (uint16_t p = 0; p < text.text_length(); ++p) edit.push_back(char(text.char_at(p)));
    EXPECT_EQ(edit, c.edit_form) << c.name;
  }
}

TEST(TextBuffer, ToDiskFormAtTheCapacity) {
  struct Case {
    const char* name;
    std::string edit_form;
    bool succeeds;
    // A failure after separators were converted: the undo edits the text
    // back, which marks it modified like any edit.
    bool modified_after_failure = false;
  };
  std::string one_sep_65534(65534, 'x');
  one_sep_65534[100] = '\0';
  std::string one_sep_65535(65535, 'x');
  one_sep_65535[65534] = '\0';
  std::string lines_65534 = repeated_lines(65534, 32);  // fails part-way: must be undone
  std::string no_sep_65535(65535, 'y');
  const Case cases[] = {
      {"65,534 with one separator grows to 65,535", one_sep_65534, true},
      {"65,535 with a separator", one_sep_65535, false},
      {"65,534 in lines of 32", lines_65534, false, true},
      {"65,535 without separators", no_sep_65535, true},
      {"small", std::string("a\0\0b", 4), true},
  };
  for (const Case& c : cases) {
    TextBuffer text;
    // Build with the gap in the middle, as an edit leaves it.
    load_bytes(text, c.edit_form);
    if (text.text_length() > 10) {
      text.delete_char(5);
      text.insert_char(5, uint8_t(c.edit_form[5]));
    }
    text.modified = false;
    bool ok = text.to_disk_form();
    EXPECT_EQ(ok, c.succeeds) << c.name;
    if (ok) {
      std::string disk;
      for (char ch : c.edit_form) ch == '\0' ? disk += "\r\n" : disk += ch;
      EXPECT_TRUE(text.contiguous()) << c.name;
      EXPECT_TRUE(contiguous(text) == disk) << c.name;
      // And back to the edit form, as a save does.
      text.from_disk_form(false);
      std::string edit;
      for (uint16_t p = 0; p < text.text_length(); ++p) edit.push_back(char(text.char_at(p)));
      EXPECT_TRUE(edit == c.edit_form) << c.name;
    } else {
      std::string edit;
      for (uint16_t p = 0; p < text.text_length(); ++p) edit.push_back(char(text.char_at(p)));
      EXPECT_TRUE(edit == c.edit_form) << c.name << ": the text must be unchanged";
      EXPECT_EQ(text.modified, c.modified_after_failure) << c.name;
    }
  }
}

}  // namespace
}  // namespace brimo
