// The dialog field: its keys in both modes, its fresh state, and how it shows.
#include "console/line_field.hh"

#include <array>
#include <optional>

#include "fixtures/console_fixture.hh"

namespace brimo::testing {
namespace {

constexpr int kRow = 5, kCol = 10;

struct FieldCase {
  const char* name;
  FieldMode mode;
  std::string_view before;  // the buffer's 32 bytes up to the trailing NULs
  std::vector<uint16_t> keys;
  std::string_view after;
  // The edit's end; without one the script runs out while the cursor stands
  // on `cursor`.
  std::optional<FieldResult> result;
  int cursor = -1;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string kFull = "0123456789ABCDEFGHIJKLMNOPQRSTUV";  // 32 characters

// clang-format off
const FieldCase kFieldCases[] = {
    {"FirstCharacterReplacesAndOffersBas", FieldMode::FileName, "OLD.BAS", typed("prog") + std::vector<uint16_t>{key::Enter}, "PROG.BAS", FieldResult::Accepted},
    {"OwnExtensionDropsTheOfferedOne", FieldMode::FileName, "OLD.BAS", typed("prog.bas") + std::vector<uint16_t>{key::Enter}, "PROG.BAS", FieldResult::Accepted},
    {"OfferGoneAsTheDotIsTyped", FieldMode::FileName, "OLD.BAS", typed("a."), "A.", std::nullopt, 2},
    {"DotFirstKeepsTheOffer", FieldMode::FileName, "OLD.BAS", typed(".x") + std::vector<uint16_t>{key::Enter}, ".X.BAS", FieldResult::Accepted},
    {"DotInADirectoryDropsTheOffer", FieldMode::FileName, "OLD.BAS", typed("work.1\\prog") + std::vector<uint16_t>{key::Enter}, "WORK.1\\PROG", FieldResult::Accepted},
    {"MovementMakesTheOfferTheUsers", FieldMode::FileName, "OLD.BAS", typed("ab") + std::vector<uint16_t>{key::Left, '.', 'x', key::Enter}, "A.XB.BAS", FieldResult::Accepted},
    {"TabKeepsTheOffer", FieldMode::FileName, "OLD.BAS", typed("a") + std::vector<uint16_t>{key::Tab, key::CtrlEnter, '.', 'b', key::Enter}, "A.B", FieldResult::Accepted},
    {"CtrlBackspaceOffersAgain", FieldMode::FileName, "OLD.BAS", typed("a") + std::vector<uint16_t>{key::CtrlBackspace} + typed("b.c") + std::vector<uint16_t>{key::Enter}, "B.C", FieldResult::Accepted},
    {"OfferPushedOutByALongName", FieldMode::FileName, "OLD.BAS", typed("abcdefghijklmnopqrstuvwxyz12.b") + std::vector<uint16_t>{key::Enter}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ12.B", FieldResult::Accepted},
    {"OwnExtensionInAFullField", FieldMode::FileName, "OLD.BAS", typed("abcdefghijklmnopqrstuvwxyz1234.") + std::vector<uint16_t>{key::Enter}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234.", FieldResult::Accepted},
    {"TextModeOffersNothing", FieldMode::Text, "old", typed("a.b") + std::vector<uint16_t>{key::Enter}, "a.b", FieldResult::Accepted},
    {"IgnoredSpaceEndsFreshState", FieldMode::FileName, "OLD.BAS", typed(" x") + std::vector<uint16_t>{key::Enter}, "XOLD.BAS", FieldResult::Accepted},
    {"TextModeKeepsCaseAndSpaces", FieldMode::Text, "old", typed("a B") + std::vector<uint16_t>{key::Enter}, "a B", FieldResult::Accepted},
    {"TextModeTakesTabAndLineBreak", FieldMode::Text, "", std::vector<uint16_t>{'a', key::CtrlEnter, key::Tab, 'b', key::Enter}, "a\n\tb", FieldResult::Accepted},
    {"FileModeIgnoresTabAndLineBreak", FieldMode::FileName, "A", std::vector<uint16_t>{key::CtrlEnter, key::Tab, 'b', key::Enter}, "BA", FieldResult::Accepted},
    {"EscRestoresExactOldBytes", FieldMode::Text, std::string_view("AB\0CD", 5), std::vector<uint16_t>{'x', 'y', key::Left, key::Del, key::Backspace, key::CtrlBackspace, 'z', key::Esc}, std::string_view("AB\0CD", 5), FieldResult::Cancelled},
    {"HomeFirstKeepsContent", FieldMode::FileName, "BAS", std::vector<uint16_t>{key::Home, 'x', 'y', key::Enter}, "XYBAS", FieldResult::Accepted},
    {"RightInsertsInside", FieldMode::FileName, "ABC", std::vector<uint16_t>{key::Right, 'x', key::Enter}, "AXBC", FieldResult::Accepted},
    {"RightStopsAtEnd", FieldMode::Text, "AB", std::vector<uint16_t>{key::Right, key::Right, key::Right}, "AB", std::nullopt, 2},
    {"EndOfFullFieldIsLastCell", FieldMode::Text, kFull, std::vector<uint16_t>{key::End}, kFull, std::nullopt, 31},
    {"FullFieldLastCellReplaced", FieldMode::Text, kFull, std::vector<uint16_t>{key::End, 'z'}, "0123456789ABCDEFGHIJKLMNOPQRSTUz", std::nullopt, 31},
    {"FullFieldInsertPushesLastOut", FieldMode::Text, kFull, std::vector<uint16_t>{key::Home, 'z'}, "z0123456789ABCDEFGHIJKLMNOPQRSTU", std::nullopt, 1},
    {"BackspaceAndLeftAtStartDoNothing", FieldMode::Text, "AB", std::vector<uint16_t>{key::Backspace, key::Left, key::Enter}, "AB", FieldResult::Accepted},
    {"BackspaceDeletesBefore", FieldMode::Text, "ABCDE", std::vector<uint16_t>{key::End, key::Backspace}, "ABCD", std::nullopt, 4},
    {"DelDeletesAt", FieldMode::Text, "ABCDE", std::vector<uint16_t>{key::Right, key::Del}, "ACDE", std::nullopt, 1},
    {"ShiftBackspaceDeletesBefore", FieldMode::Text, "ABCDE", std::vector<uint16_t>{key::Right, key::Right, key::ShiftBackspace}, "CDE", std::nullopt, 0},
    {"ShiftDelDeletesFromCursor", FieldMode::Text, "ABCDE", std::vector<uint16_t>{key::Right, key::Right, key::shifted(key::Del)}, "AB", std::nullopt, 2},
    {"ShiftDelAtStartEmptiesFileName", FieldMode::FileName, "OLD.BAS", std::vector<uint16_t>{key::shifted(key::Del), key::Enter}, "", FieldResult::Accepted},
    {"CtrlBackspaceLeavesBas", FieldMode::FileName, "OLD.BAS", std::vector<uint16_t>{key::End, key::CtrlBackspace}, ".BAS", std::nullopt, 0},
    {"CtrlBackspaceEmptiesText", FieldMode::Text, "old", std::vector<uint16_t>{key::CtrlBackspace, key::Enter}, "", FieldResult::Accepted},
    {"UnboundKeysIgnored", FieldMode::Text, "AB", std::vector<uint16_t>{key::Up, key::AltS, 0x0001, key::Enter}, "AB", FieldResult::Accepted},
};
// clang-format on

class FieldKeys : public ConsoleTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldKeys, EditsTheBuffer) {
  const FieldCase& c = GetParam();
  std::array<uint8_t, 33> buffer{};
  std::copy(c.before.begin(), c.before.end(), buffer.begin());
  for (uint16_t code : c.keys) host.keys.key(code);
  console().screen.move_to(Column(kCol), kRow);

  std::optional<FieldResult> result;
  bool out = ran_out([&] { result = edit_field(console(), buffer.data(), 32, c.mode); });

  std::array<uint8_t, 33> expected{};
  std::copy(c.after.begin(), c.after.end(), expected.begin());
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()),
            std::string(expected.begin(), expected.end()));
  EXPECT_EQ(buffer[32], 0);
  if (c.result) {
    ASSERT_FALSE(out);
    EXPECT_EQ(result, c.result);
    // Left without a cursor.
    EXPECT_TRUE(all_in(kRow, kCol, 32, ColourRole::FieldText));
  } else {
    ASSERT_TRUE(out);
    for (int i = 0; i < 32; ++i) {
      EXPECT_EQ(host.screen.at(kRow, kCol + i).attr,
                colour(i == c.cursor ? ColourRole::FieldCursor : ColourRole::FieldText))
          << "cell " << i;
    }
  }
  EXPECT_EQ(console().screen.out_col().value(), kCol);
  EXPECT_EQ(console().screen.out_row(), kRow);
}

INSTANTIATE_TEST_SUITE_P(Table, FieldKeys, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, ShowFieldDrawsGlyphsAndCursor) {
  std::array<uint8_t, 33> buffer{};
  std::string content = "a b\n\t\xE9";
  std::copy(content.begin(), content.end(), buffer.begin());
  console().screen.move_to(Column(kCol), kRow);
  show_field(console(), buffer.data(), 8, 1);
  // clang-format off
  EXPECT_EQ(screen_text(kRow, kCol, 9), std::string("a\x07" "b\x19\t\xE9\0\0.", 9));
  // clang-format on
  EXPECT_EQ(host.screen.at(kRow, kCol).attr, colour(ColourRole::FieldText));
  EXPECT_EQ(host.screen.at(kRow, kCol + 1).attr, colour(ColourRole::FieldCursor));
  EXPECT_TRUE(all_in(kRow, kCol + 2, 6, ColourRole::FieldText));
  EXPECT_EQ(console().screen.out_col().value(), kCol);

  show_field(console(), buffer.data(), 8, 8);  // no cursor
  EXPECT_TRUE(all_in(kRow, kCol, 8, ColourRole::FieldText));
}

}  // namespace
}  // namespace brimo::testing
