// The timeline (T in the Module window) over a pin history that the test
// sets: each pin's cells in their glyphs and colours (high, low, an edge,
// activity, blank where the board was not watching), cells that gather
// several slots on the longer spans, the time scale under them, the span
// keys, and Esc.
#include "windows/timeline_window.hh"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/console_fixture.hh"
#include "fixtures/fake_board.hh"

namespace brimo {
namespace {

using platform::PinSlots;

constexpr uint8_t kHigh = PinSlots::kKnown | PinSlots::kLevel;
constexpr uint8_t kLow = PinSlots::kKnown;
constexpr uint8_t kOut = PinSlots::kOutput;
constexpr uint8_t kEdge = PinSlots::kEdgeUnit;
constexpr uint8_t kWave = PinSlots::kWave;
// The present moment's slot: past the ring's first lap, so that the cells
// read slots across its wrap.
constexpr uint64_t kNewest = PinSlots::kSlots + 30;

// Rows of the box: the pins, the scale's rule and labels, the hints.
constexpr int kAxisRow = 8;
constexpr int kHintRow = 11;

class TimelineTest : public testing::ConsoleTest {
 protected:
  TimelineTest() { board.slots.newest = kNewest; }
  // A pin's last slots, oldest first, the present one last.
  void set_pin(int pin, const std::vector<uint8_t>& oldest_first) {
    const uint64_t newest = board.slots.newest;
    for (size_t i = 0; i < oldest_first.size(); ++i)
      board.slots.slots[size_t(pin)][(newest - (oldest_first.size() - 1 - i)) % PinSlots::kSlots] =
          oldest_first[i];
  }
  void fill(int pin, uint8_t slot) { board.slots.slots[size_t(pin)].fill(slot); }
  std::string row(int r, int col = 0, int count = kChartBoxWidth) {
    const DialogBox& box = console().box;
    return screen_text(box.origin_row + r, box.origin_col.value() + col, count);
  }
  // The last `count` cells of a pin's row.
  std::string cells(int pin, int count) {
    return row(pin, kChartCol.value() + kChartCells - count, count);
  }
  uint8_t attr(int r, int col) {
    const DialogBox& box = console().box;
    return host.screen.at(box.origin_row + r, box.origin_col.value() + col).attr;
  }

  testing::FakeBoard board;
  ModuleDesk desk;
};

TEST_F(TimelineTest, EachCellShowsItsSlotsGlyph) {
  // One slot a cell at 1 s. Pin 0 a high output, pin 1 a low input; pin 2
  // rises once, pin 3 twice in a slot (a pulse within it), pin 4 three
  // times; PWM plays on pin 5, SOUND on 6 over a few slots; pin 7 was not
  // watched until the last three slots.
  fill(0, kHigh | kOut);
  fill(1, kLow);
  fill(2, kLow);
  set_pin(2, {kLow, kHigh | kEdge, kHigh, kHigh});
  fill(3, kLow | kOut);
  set_pin(3, {kLow | kOut, kLow | kOut | 2 * kEdge, kLow | kOut});
  fill(4, kLow);
  set_pin(4, {kHigh | 3 * kEdge, kHigh});
  fill(5, kLow);
  set_pin(5, {kLow | kWave, kLow | kWave, kLow});
  fill(6, kLow | kOut);
  set_pin(
      6, {kLow | kOut, kHigh | kOut | kWave | kEdge, kLow | kOut | kWave | 3 * kEdge, kLow | kOut});
  fill(7, 0);
  set_pin(7, {kHigh, kHigh, kHigh});
  TimelineWindow window(console(), board, desk);
  window.open();
  struct Want {
    std::string label;  // the pin and its direction now
    std::string cells;  // the last five cells
  };
  const Want want[] = {
      {" 0 out ", "\xDF\xDF\xDF\xDF\xDF"}, {" 1 in  ", "_____"},
      {" 2 in  ", "__\xB3\xDF\xDF"},       {" 3 out ", "___\xB3_"},
      {" 4 in  ", "___\xB1\xDF"},          {" 5 in  ", "__\xB1\xB1_"},
      {" 6 out ", "__\xB1\xB1_"},          {" 7 in  ", "  \xDF\xDF\xDF"},
  };
  for (int pin = 0; pin < 8; ++pin) {
    SCOPED_TRACE(pin);
    EXPECT_EQ(row(pin, 0, kChartCol.value()), want[pin].label);
    EXPECT_EQ(cells(pin, 5), want[pin].cells);
  }
  // Fifty cells a row, the first 45 like the last of pin 0; nothing
  // watched on pin 7 before.
  EXPECT_EQ(row(0, kChartCol.value(), kChartCells), std::string(kChartCells, '\xDF'));
  EXPECT_EQ(row(7, kChartCol.value(), kChartCells - 3), std::string(kChartCells - 3, ' '));
  // The cells in the box's text colour, activity too; the pin's number in
  // the key colour.
  const int last = kChartCol.value() + kChartCells - 1;
  EXPECT_TRUE(all_in(console().box.origin_row + 5, console().box.origin_col.value() + 2,
                     5 + kChartCells, ColourRole::DialogText));
  EXPECT_EQ(attr(2, last - 2), colour(ColourRole::DialogText));
  EXPECT_EQ(attr(0, 1), colour(ColourRole::DialogKey));
}

TEST_F(TimelineTest, LongerSpansGatherSlotsInACell) {
  // A cell of two slots at 2 s, five at 5 s, ten at 10 s: an edge in any of
  // them marks it, three edges together make it busy, and a cell without
  // edges shows the level at its end.
  struct Case {
    KeyCode key;
    std::vector<uint8_t> slots;  // pin 0's newest slots, oldest first
    std::string cells;           // its last cells
  };
  const std::vector<uint8_t> twenty(20, kHigh);
  std::vector<uint8_t> one_edge_in_ten(10, kLow);
  one_edge_in_ten[3] = kHigh | kEdge;
  for (int i = 4; i < 10; ++i) one_edge_in_ten[size_t(i)] = kHigh;
  const Case cases[] = {
      {'2', {kLow, kHigh | kEdge, kHigh, kHigh}, "\xB3\xDF"},
      {'2', {kHigh | kEdge, kLow | 2 * kEdge, kLow | kEdge, kLow}, "\xB1\xB3"},
      {'2', {kLow | kEdge, kHigh | kEdge, kHigh, kHigh}, "\xB3\xDF"},
      {'5', {kHigh | kEdge, kLow | kEdge, kLow, kLow, kHigh | kEdge}, "\xB1"},
      {'5', {kLow, kLow, kLow, kLow, kLow}, "_"},
      {'0', one_edge_in_ten, "\xB3"},
      {'0', twenty, "\xDF\xDF"},
      {'1', {kLow, kHigh | kEdge}, "_\xB3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.slots));
    fill(0, kLow);
    set_pin(0, c.slots);
    TimelineWindow window(console(), board, desk);
    window.open();
    EXPECT_TRUE(window.key(c.key));
    window.refresh();
    EXPECT_EQ(cells(0, int(c.cells.size())), c.cells);
  }
}

TEST_F(TimelineTest, TheScaleNamesTheSpanAndItsKeysChooseIt) {
  fill(0, kLow);
  TimelineWindow window(console(), board, desk);
  window.open();
  // The rule under the cells: a tick every ten cells.
  EXPECT_EQ(row(kAxisRow, kChartCol.value(), kChartCells),
            "\xC0" + std::string(9, '\xC4') + "\xC1" + std::string(9, '\xC4') + "\xC1" +
                std::string(9, '\xC4') + "\xC1" + std::string(9, '\xC4') + "\xC1" +
                std::string(8, '\xC4') + "\xD9");
  EXPECT_EQ(row(kHintRow), "1 2 5 0 Span (0: 10 s)  ESC Close" + std::string(19, ' ') + "Timeline");
  struct Case {
    KeyCode key;
    std::string labels;
  };
  const Case cases[] = {
      {'1', "     -1 s      -0.8      -0.6      -0.4      -0.2      now"},
      {'2', "     -2 s      -1.6      -1.2      -0.8      -0.4      now"},
      {'5', "     -5 s       -4        -3        -2        -1       now"},
      {'0', "     -10 s      -8        -6        -4        -2       now"},
      {'x', "     -10 s      -8        -6        -4        -2       now"},
      {'9', "     -10 s      -8        -6        -4        -2       now"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(window.key(c.key));
    window.refresh();
    EXPECT_EQ(row(kAxisRow + 1), c.labels + "  ") << char(c.key);
  }
  // The span chosen last is the one the timeline opens with next time.
  EXPECT_EQ(window.span_ns(), 10'000'000'000u);
  TimelineWindow again(console(), board, desk);
  again.open();
  EXPECT_EQ(row(kAxisRow + 1, 5, 5), "-10 s");
  EXPECT_FALSE(again.key(key::Esc));
}

TEST_F(TimelineTest, FollowsTheBoardAndDrawsOnlyWhatChanged) {
  fill(0, kLow | kOut);
  TimelineWindow window(console(), board, desk);
  window.open();
  EXPECT_FALSE(window.stale());
  EXPECT_FALSE(window.refresh());
  // The present moment moves into a new slot, where the pin rose.
  board.slots.newest = kNewest + 1;
  set_pin(0, {kHigh | kOut | kEdge});
  EXPECT_TRUE(window.stale());
  EXPECT_TRUE(window.refresh());
  EXPECT_EQ(cells(0, 2), "_\xB3");
  EXPECT_FALSE(window.refresh());
  // Shown as a window of its own until Esc, the span keys on the way.
  host.keys.key('5').key(key::Esc);
  timeline_window(console(), board, desk);
  EXPECT_EQ(row(kAxisRow + 1, 5, 4), "-5 s");
  EXPECT_EQ(desk.timeline_span, 2);
}

}  // namespace
}  // namespace brimo
