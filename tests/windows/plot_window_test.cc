// The plot of a DEBUG value (G in the Module window) over records that the
// test sets with their times: each column's bar from the last record before
// its end, on a scale from 0 to a round top, the header with the value and
// which variable of how many; the variables the statements show and the
// keys that choose among them, kept for the next opening.
#include "windows/plot_window.hh"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/console_fixture.hh"
#include "fixtures/fake_board.hh"
#include "fixtures/run_rig.hh"

namespace brimo {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kBoth = 0x0311;    // DEBUG "B0 = " B0, "W1 = " W1
constexpr uint16_t kBAgain = 0x0312;  // DEBUG "B0 = " B0, #B3
constexpr uint8_t kB0 = 34, kB3 = 37, kW1 = 52;
constexpr uint64_t kNow = 10'000'000'000;
constexpr uint64_t kCellAtOneSecond = 20'000'000;

// Rows of the box on 25 rows: the header, fourteen rows of bars, the scale's
// rule and labels.
constexpr int kBarRows = 14;
constexpr int kAxisRow = 15;

ModuleProgram two_statements() {
  CompileResult result;
  uint16_t next = 0;
  test::add_debug_entry(
      result, kBoth,
      {3, 'B', '0', ' ', '=', ' ', 4, kB0, 0, 3, 'W', '1', ' ', '=', ' ', 4, kW1, 0, 0}, next);
  test::add_debug_entry(result, kBAgain, {3, 'B', '0', ' ', '=', ' ', 4, kB0, 0, 4, kB3, 0, 0},
                        next);
  ModuleProgram program;
  program.debug = result.debug;
  return program;
}

// A record of a statement with B0 to B3 as given (W1 is B2 and B3).
platform::BoardRecord record(uint16_t key, uint8_t b0, uint16_t w1 = 0) {
  platform::BoardRecord r{};
  r[8] = uint8_t(key);
  r[9] = uint8_t(key >> 8);
  r[18] = b0;
  r[20] = uint8_t(w1);
  r[21] = uint8_t(w1 >> 8);
  return r;
}

// The middle of a column of the 1 s span.
uint64_t in_column(int column) {
  return kNow - uint64_t(kChartCells - 1 - column) * kCellAtOneSecond - kCellAtOneSecond / 2;
}

class PlotTest : public testing::ConsoleTest {
 protected:
  PlotTest() {
    board.shown.program = 1;
    board.shown.state = platform::BoardState::Running;
    board.shown.module_ns = kNow;
    desk.program = two_statements();
  }
  std::string row(int r, int col = 0, int count = kChartBoxWidth) {
    const DialogBox& box = console().box;
    return screen_text(box.origin_row + r, box.origin_col.value() + col, count);
  }
  // A column of bars, its top row first.
  std::string column(int c) {
    std::string out;
    for (int r = 1; r <= kBarRows; ++r) out += row(r, kChartCol.value() + c, 1);
    return out;
  }

  testing::FakeBoard board;
  ModuleDesk desk;
};

TEST_F(PlotTest, BarsStandOnAScaleToARoundTop) {
  // B0 over the last second: nothing before column 10, then the values
  // below, each held until the next; the highest, 255, puts the top at 300.
  const std::pair<int, uint8_t> values[] = {{10, 0}, {20, 150}, {30, 160}, {40, 255}, {45, 10}};
  for (auto [c, v] : values) board.add_record(record(kBoth, v), in_column(c));
  // A record from beyond the present moment is not drawn yet.
  board.add_record(record(kBoth, 90), kNow + 1);
  desk.plot_span = 0;
  PlotWindow window(console(), board, desk);
  window.open();
  EXPECT_EQ(window.chart_rows(), kBarRows);
  EXPECT_EQ(row(0), "B0 = 10" + std::string(47, ' ') + "1 of 3");
  // Two levels a row: 150 of 300 is seven rows, 160 half a row more, 10 a
  // half row, 0 a line at the bottom.
  const std::string blank(kBarRows, ' ');
  const std::string full = "\xDB";
  auto bar = [&](int spaces, const std::string& top, int full_rows) {
    std::string s(size_t(spaces), ' ');
    s += top;
    for (int i = 0; i < full_rows; ++i) s += full;
    return s;
  };
  struct Want {
    int column;
    std::string bar;
  };
  const Want want[] = {
      {0, blank},
      {9, blank},
      {10, bar(13, "_", 0)},
      {19, bar(13, "_", 0)},
      {20, bar(7, "", 7)},
      {30, bar(6, "\xDC", 7)},
      {40, bar(2, "", 12)},
      {45, bar(13, "\xDC", 0)},
      {49, bar(13, "\xDC", 0)},
  };
  for (const Want& w : want) EXPECT_EQ(column(w.column), w.bar) << "column " << w.column;
  // The scale: the top, the middle and 0, with a tick; a side elsewhere.
  for (int r = 1; r <= kBarRows; ++r) {
    const std::string label = r == 1    ? "   300\xB4"
                              : r == 8  ? "   150\xB4"
                              : r == 14 ? "     0\xB4"
                                        : "      \xB3";
    EXPECT_EQ(row(r, 0, 7), label) << "row " << r;
  }
  EXPECT_EQ(row(kAxisRow + 1, 5, 4), "-1 s");
  // A bit's top is 1: no middle mark, as half of 1 is not a reading.
  board.records.clear();
  board.record_ns.clear();
  board.add_record(record(kBoth, 1), in_column(40));
  EXPECT_TRUE(window.refresh());
  EXPECT_EQ(row(1, 0, 7), "     1\xB4");
  EXPECT_EQ(row(8, 0, 7), "      \xB3");
  EXPECT_EQ(column(40), std::string(kBarRows, '\xDB'));
}

TEST(PlotTop, TheLeastRoundNumberAtOrAboveTheHighest) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0, 1},   {1, 1},     {2, 2},       {7, 8},       {9, 10},      {10, 10},     {11, 15},
      {22, 25}, {255, 300}, {1000, 1000}, {1001, 1500}, {4100, 5000}, {6001, 8000}, {65535, 80000}};
  for (auto [highest, top] : cases) EXPECT_EQ(plot_top(highest), top) << highest;
}

TEST_F(PlotTest, TheArrowsChooseAmongTheVariablesTheStatementsShow) {
  const std::vector<PlotVariable> variables = plot_variables(desk.program);
  ASSERT_EQ(variables.size(), 3u);
  EXPECT_EQ(variables[0].name, "B0");
  EXPECT_EQ(variables[1].name, "W1");
  EXPECT_EQ(variables[2].name, "B3");
  // W1 comes only with the first statement's records: the second one's do
  // not change it.
  board.add_record(record(kBoth, 7, 1234), in_column(10));
  board.add_record(record(kBAgain, 8, 99), in_column(30));
  desk.plot_span = 0;
  PlotWindow window(console(), board, desk);
  window.open();
  struct Step {
    KeyCode key;
    std::string header;
  };
  const Step steps[] = {
      {key::Right, "W1 = 1234"}, {key::Down, "B3 = 0"},  {key::Right, "B0 = 8"},
      {key::Left, "B3 = 0"},     {key::Up, "W1 = 1234"},
  };
  const char* of[] = {"1 of 3", "2 of 3", "3 of 3"};
  int at = 0;
  for (const Step& s : steps) {
    EXPECT_TRUE(window.key(s.key));
    window.refresh();
    const bool forward = s.key == key::Right || s.key == key::Down;
    at = (at + (forward ? 1 : 2)) % 3;
    EXPECT_EQ(row(0), s.header + std::string(54 - s.header.size(), ' ') + of[at]);
  }
  // W1 on a top of 1500: the held value fills columns 10 to 49 alike.
  EXPECT_EQ(row(1, 0, 6), "  1500");
  EXPECT_EQ(column(30), column(49));
  EXPECT_EQ(column(9), std::string(kBarRows, ' '));
  // The plot opens again on W1; without it in the program, on the first.
  PlotWindow again(console(), board, desk);
  again.open();
  EXPECT_EQ(row(0, 0, 9), "W1 = 1234");
  desk.plot_variable = kB3 + 1;
  PlotWindow other(console(), board, desk);
  other.open();
  EXPECT_EQ(row(0, 0, 6), "B0 = 8");
  EXPECT_FALSE(other.key(key::Esc));
}

TEST_F(PlotTest, SaysWhenThereIsNothingToPlot) {
  PlotWindow waiting(console(), board, desk);
  waiting.open();
  EXPECT_EQ(row(0, 0, 20), "B0 = (no record yet)");
  EXPECT_EQ(column(49), std::string(kBarRows, ' '));
  desk.program = ModuleProgram{};
  PlotWindow none(console(), board, desk);
  none.open();
  EXPECT_EQ(row(0), "The program's DEBUG statements show no variable." + std::string(12, ' '));
  EXPECT_TRUE(none.key(key::Right));
  EXPECT_FALSE(none.key(key::Esc));
}

TEST_F(PlotTest, FollowsTheRecordsLiveUntilEsc) {
  // The module's work wakes the key wait; twice as time passes another
  // record comes, higher, and the window draws it without a key.
  struct Module : platform::Background {
    std::optional<std::chrono::nanoseconds> run_due() override { return kCellAtOneSecond * 1ns; }
  } module;
  console().set_background(&module);
  board.add_record(record(kBoth, 100), in_column(49));
  int records = 1;
  host.keys.on_time_passed = [&](std::chrono::nanoseconds passed) {
    board.shown.module_ns += uint64_t(passed.count());
    if (records < 3)
      board.add_record(record(kBoth, uint8_t(100 + 60 * records++)), board.shown.module_ns - 1);
  };
  host.keys.key('1').pause(std::chrono::milliseconds(200)).key(key::Esc);
  plot_window(console(), board, desk);
  EXPECT_EQ(row(0, 0, 8), "B0 = 220");
  EXPECT_EQ(desk.plot_span, 0);
  // The newest column the highest, on a top of 250: 25 half rows of 28.
  EXPECT_EQ(row(1, 0, 6), "   250");
  EXPECT_EQ(column(49), " \xDC" + std::string(12, '\xDB'));
}

}  // namespace
}  // namespace brimo
