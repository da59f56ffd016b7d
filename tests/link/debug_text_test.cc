// DEBUG rendering: descriptor bytes and a module record in, text rows out.
#include "link/debug_text.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimo {
namespace {

using Bytes = std::vector<uint8_t>;

// Variable codes as the compiler assigns them.
constexpr uint8_t kPin3 = 3, kB0 = 34, kB1 = 35, kW0 = 50, kW1 = 52, kPins = 32, kDirs = 33;

// A descriptor for a named item: start, "NAME = ", an optional prefix
// character, the value, a space.
Bytes named(const std::string& name, uint8_t code, uint8_t format, const std::string& prefix = "") {
  // Byte 3 opens a named item and puts it at the start of a row. On an empty row it adds nothing,
  // so the first "B0 = 5" lands in row 0, and a second one goes to row 1.
  Bytes d{3};
  for (char c : name + " = " + prefix) d.push_back(uint8_t(c));
  // Byte 4 takes the next two bytes as variable code and format: 0 decimal, 1 hex, 2 binary, 3
  // character. A format of 0 is therefore not taken for the end byte. The trailing space counts in
  // the position: "B0 = 5" leaves it at 7, not 6.
  d.insert(d.end(), {4, code, format, ' '});
  return d;
}
// Adds the single end byte after all parts, so the parts themselves must come without one; a 0
// between two items would cut off the second.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  all.push_back(0);
  return all;
}
Bytes chars(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Rows are compared at their full width of 32. A string longer than that would be cut by the
// resize, so expected rows must not exceed it.
std::string pad(std::string s) {
  s.resize(32, ' ');
  return s;
}
std::vector<std::string> visible(const DebugText& text) {
  std::vector<std::string> rows;
  for (int r = 0; r < text.rows(); ++r) rows.emplace_back(text.row(r).begin(), text.row(r).end());
  return rows;
}

// Bytes not listed are expected to be zero: {{8, 7}} alone has to give key 7, whose high byte is
// at offset 9. Words lie low byte first, so {20, 0x34}, {21, 0x12} makes W1 $1234.
ModuleRecord record_with(std::initializer_list<std::pair<int, uint8_t>> bytes) {
  ModuleRecord rec;
  for (auto [offset, value] : bytes) rec.bytes[offset] = value;
  return rec;
}

struct RenderCase {
  const char* name;
  // All statements of a case share one text area and one record, so a later statement starts at
  // the position the earlier one left.
  std::vector<Bytes> statements;  // rendered in turn, each ended by its 0
  ModuleRecord record;
  std::vector<std::string> rows;  // the first rows expected; the rest blank
  // Counted in cells from the top left, 32 to a row: 32 + 7 is row 1, column 7.
  uint16_t position;
};

class RenderTable : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderTable, RowsAndPosition) {
  const RenderCase& c = GetParam();
  DebugText text(15);
  for (const Bytes& d : c.statements) render_descriptor(text, d, c.record);
  std::vector<std::string> want;
  for (const std::string& r : c.rows) want.push_back(pad(r));
  // Filling up to 15 blank rows makes stray text below the listed rows fail the case too.
  want.resize(15, pad(""));
  EXPECT_EQ(visible(text), want);
  EXPECT_EQ(text.position(), c.position);
}

// Offset 18 is B0, which is also the low byte of W0; B1 at offset 19 is the high byte.
const ModuleRecord kB0is5 = record_with({{18, 5}});

// The bit codes in these cases index words. Code 7 is bit 7 of offset 6 (0x80), code 11 is bit 3
// of offset 17 (0x08), and code 24 is bit 8 of W0, which is bit 0 of offset 19 (0x01). CR fills
// the rest of the current row, or a whole row when it comes at a row start: "AB" CR CR "C" goes 2,
// 32, 64, 65 and leaves row 1 empty.
INSTANTIATE_TEST_SUITE_P(
    Forms, RenderTable,
    ::testing::Values(
        RenderCase{"decimal_then_new_row",
                   {cat({named("B0", kB0, 0)}), cat({named("B0", kB0, 0)})},
                   kB0is5,
                   {"B0 = 5", "B0 = 5"},
                   32 + 7},
        RenderCase{"hex_word",
                   {cat({named("W1", kW1, 1, "$")})},
                   record_with({{20, 0x34}, {21, 0x12}}),
                   {"W1 = $1234"},
                   11},
        RenderCase{
            "hex_byte_keeps_zero", {cat({named("B0", kB0, 1, "$")})}, kB0is5, {"B0 = $05"}, 9},
        RenderCase{"binary_pin_from_offset_6",
                   {cat({named("PIN3", kPin3, 2, "%")})},
                   record_with({{6, 0x08}, {16, 0x00}}),
                   {"PIN3 = %1"},
                   10},
        RenderCase{"binary_byte_and_word",
                   {cat({named("B0", kB0, 2, "%"), named("W0", kW0, 2, "%")})},
                   record_with({{18, 0x05}, {19, 0x80}}),
                   {"B0 = %00000101", "W0 = %1000000000000101"},
                   32 + 23},
        RenderCase{"character_in_quotes",
                   {cat({chars("\3B1 = \""), {4, kB1, 3}, chars("\" ")})},
                   record_with({{19, 65}}),
                   {"B1 = \"A\" "},
                   9},
        RenderCase{
            "value_only_stays_in_row", {cat({chars("X"), {4, kB0, 0, ' '}})}, kB0is5, {"X5 "}, 3},
        RenderCase{"character_alone", {cat({{4, kB1, 3}})}, record_with({{19, 'Z'}}), {"Z"}, 1},
        RenderCase{"decimal_0_100_65535",
                   {cat({{4, kW0, 0, ' ', 4, kW1, 0, ' ', 4, kB0, 0}})},
                   record_with({{18, 0}, {19, 0}, {20, 0xFF}, {21, 0xFF}}),
                   {"0 65535 0"},
                   9},
        RenderCase{"bit_class_hex_and_decimal_one_digit",
                   {cat({{4, 11, 1, ' ', 4, 11, 2, ' ', 4, 24, 0, ' ', 4, 7, 3}})},
                   record_with({{6, 0x80}, {16, 0x00}, {17, 0x08}, {19, 0x01}}),
                   {"1 1 1 \x01"},
                   7},
        RenderCase{"last_word_and_dirs_in_hex",
                   {cat({{4, 62, 1, ' ', 4, kDirs, 1, ' ', 4, kPins, 2}})},
                   record_with({{6, 0x81}, {17, 0xC3}, {30, 0xEF}, {31, 0xBE}}),
                   {"BEEF C3 10000001"},
                   16},
        RenderCase{"decimal_100", {cat({{4, kB1, 0}})}, record_with({{19, 100}}), {"100"}, 3},
        RenderCase{"port_word_is_pins_and_dirs",
                   {cat({{4, 48, 1, ' ', 4, kPins, 0, ' ', 4, kDirs, 0}})},
                   record_with({{6, 0xA5}, {16, 0x11}, {17, 0x3C}}),
                   {"3CA5 165 60"},
                   11},
        RenderCase{
            "cr_at_row_start_writes_a_blank_row", {cat({{2}, chars("A")})}, kB0is5, {"", "A"}, 33},
        RenderCase{"two_cr_after_text_leave_an_empty_row",
                   {cat({chars("AB"), {2, 2}, chars("C")})},
                   kB0is5,
                   {"AB", "", "C"},
                   65},
        RenderCase{"32_chars_then_named_item_no_empty_row",
                   {cat({chars(std::string(32, 'x')), named("B0", kB0, 0)})},
                   kB0is5,
                   {std::string(32, 'x'), "B0 = 5"},
                   32 + 7},
        RenderCase{"cls_clears_earlier_text",
                   {cat({chars("OLD")}), cat({{1}, chars("NEW")})},
                   kB0is5,
                   {"NEW"},
                   3},
        RenderCase{"stops_at_end_byte", {Bytes{'A', 0, 'B'}}, kB0is5, {"A"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DebugText, FifteenFullRowsScrollOnlyWhenMoreTextComes) {
  DebugText text(15);
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 32; ++c) text.write(uint8_t('a' + r));
  // 480 is one past the last cell. The area may rest in this state, with the scroll put off until
  // another character needs the room.
  EXPECT_EQ(text.position(), 15 * 32);
  EXPECT_EQ(visible(text)[0], pad(std::string(32, 'a')));  // not yet scrolled
  // This character forces the scroll: the row of 'a' is lost, the position falls from 480 to 448,
  // and '!' takes it to 449.
  text.write('!');
  std::vector<std::string> rows = visible(text);
  EXPECT_EQ(rows[0], pad(std::string(32, 'b')));
  EXPECT_EQ(rows[13], pad(std::string(32, 'o')));
  EXPECT_EQ(rows[14], pad("!"));
  EXPECT_EQ(text.position(), 14 * 32 + 1);
}

TEST(DebugText, CrOnAFullAreaScrollsOnceAndLeavesABlankLastRow) {
  DebugText text(15);
  for (int i = 0; i < 15 * 32; ++i) text.write('q');
  // Position 480 is a row start, so this CR writes a blank row of its own: the area scrolls once,
  // 32 blanks fill the last row, and the position ends at 480 again.
  text.cr();
  std::vector<std::string> rows = visible(text);
  EXPECT_EQ(rows[13], pad(std::string(32, 'q')));
  EXPECT_EQ(rows[14], pad(""));
  EXPECT_EQ(text.position(), 15 * 32);
  // The spare row is still blank after many scrolls.
  for (int i = 0; i < 40 * 32; ++i) text.write('z');
  text.cr();
  EXPECT_EQ(visible(text)[14], pad(""));
  EXPECT_EQ(visible(text)[13], pad(std::string(32, 'z')));
}

TEST(DebugText, UnknownKeyChangesNothing) {
  DebugTable table;
  Bytes d = cat({chars("HI")});
  // One entry: key 0x0123, descriptor at offset 4.
  table.store[0] = 0x23;
  table.store[1] = 0x01;
  table.store[2] = 4;
  table.store[3] = 0;
  std::copy(d.begin(), d.end(), table.store.begin() + 4);
  table.entry_count = 1;
  DebugText text(15);
  // Bytes 8 and 9 give key 0x0124, one more than the entry's 0x0123, so the lookup fails and
  // reports it by returning false.
  EXPECT_FALSE(render_record(text, table, record_with({{8, 0x24}, {9, 0x01}})));
  EXPECT_EQ(visible(text)[0], pad(""));
  EXPECT_EQ(text.position(), 0);
  // The same text area is used again: "HI" at the start of row 0 also shows that the failed lookup
  // wrote nothing before it.
  EXPECT_TRUE(render_record(text, table, record_with({{8, 0x23}, {9, 0x01}})));
  EXPECT_EQ(visible(text)[0], pad("HI"));
}

TEST(DebugText, FirstEntryWithTheKeyWinsAndBadOffsetsAreSafe) {
  DebugTable table;
  // Four bytes to an entry, key then offset, both low byte first: key 7 at 12, key 7 again at 14,
  // key 9 at 0xFFFF. Three entries fill bytes 0 to 11, so the first descriptor can begin at 12.
  const uint8_t entries[] = {7, 0, 12, 0, 7, 0, 14, 0, 9, 0, 0xFF, 0xFF};
  std::copy(std::begin(entries), std::end(entries), table.store.begin());
  table.store[12] = 'A';
  table.store[14] = 'B';
  table.entry_count = 3;
  DebugText text(15);
  EXPECT_TRUE(render_record(text, table, record_with({{8, 7}})));
  // The key is found, so the result is still true, but there is no descriptor to read and row 0
  // keeps just its "A".
  EXPECT_TRUE(render_record(text, table, record_with({{8, 9}})));  // offset past the store
  EXPECT_EQ(visible(text)[0], pad("A"));
}

TEST(DebugText, RowLeftReportsEachRowOnceWhenLeft) {
  DebugText text(2);
  std::vector<std::string> lines;
  // The text is copied during the call, because a later scroll or CLS changes the area.
  text.row_left = [&](auto row) { lines.emplace_back(row.begin(), row.end()); };
  ModuleRecord rec = kB0is5;
  render_descriptor(text, cat({named("B0", kB0, 0), named("B0", kB0, 0)}), rec);
  EXPECT_EQ(lines, std::vector<std::string>{pad("B0 = 5")});
  render_descriptor(text, cat({{2}, chars("after")}), rec);  // ends row 1; scrolls for "after"
  render_descriptor(text, cat({{1}}), rec);                  // CLS abandons "after"
  // Row 1 was reported when the CR ended it, and the scroll for "after" does not report it again.
  // CLS reports the row it abandons, which makes three lines in all.
  EXPECT_EQ(lines, (std::vector<std::string>{pad("B0 = 5"), pad("B0 = 5"), pad("after")}));
  EXPECT_FALSE(text.row_started());
}

TEST(DebugText, WritersThroughAnyOutput) {
  struct Case {
    uint16_t value;
    image::VariableClass cls;
    const char *dec, *hex, *bin;
  };
  using image::VariableClass;
  // The class fixes the width of hex (1, 2 or 4 digits) and binary (1, 8 or 16). Decimal takes no
  // class and drops leading zeros, yet keeps inner and final ones, as 10000 shows, and still
  // writes one digit for 0.
  const Case cases[] = {
      {0, VariableClass::Bit, "0", "0", "0"},
      {1, VariableClass::Bit, "1", "1", "1"},
      {0xAB, VariableClass::Byte, "171", "AB", "10101011"},
      {0x00F, VariableClass::Word, "15", "000F", "0000000000001111"},
      {10000, VariableClass::Word, "10000", "2710", "0010011100010000"},
      {65535, VariableClass::Word, "65535", "FFFF", "1111111111111111"},
  };
  for (const Case& c : cases) {
    std::string dec, hex, bin;
    write_decimal(c.value, [&](uint8_t ch) { dec.push_back(char(ch)); });
    write_hex(c.value, c.cls, [&](uint8_t ch) { hex.push_back(char(ch)); });
    write_binary(c.value, c.cls, [&](uint8_t ch) { bin.push_back(char(ch)); });
    EXPECT_EQ(dec, c.dec) << c.value;
    EXPECT_EQ(hex, c.hex) << c.value;
    EXPECT_EQ(bin, c.bin) << c.value;
  }
}

}  // namespace
}  // namespace brimo
