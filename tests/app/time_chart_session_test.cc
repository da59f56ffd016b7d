// The timeline and the plot of the Module window over the simulated module
// in whole sessions: the blink example's edges stand as far apart as a half
// blink with its DEBUG takes (about 311 ms, 15 or 16 cells of 20 ms), and
// its count plotted rises from record to record up to the value its last
// record gave, on the module's own time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fixtures/board_rig.hh"
#include "windows/time_chart.hh"

namespace brimo::test {
namespace {

using namespace std::chrono_literals;

// The blink example run, then the Module window and the key that opens a
// chart, left open for `open_for` of the session's time.
void blink_with(BoardRig& rig, KeyCode chart, std::chrono::nanoseconds open_for) {
  rig.type_example("blink.bas");
  rig.host.keys.key(key::AltR).pause(100ms).key('x');
  rig.host.keys.key(key::AltM).key(chart).pause(open_for);
  rig.run();
}

TEST(TimeChartSession, TheTimelineShowsBlinksEdgesAtItsPace) {
  BoardRig rig;
  blink_with(rig, 'T', 2500ms);
  ASSERT_EQ(rig.box_text(0, 0, 7), " 0 out ");
  const std::string cells = rig.box_text(0, kChartCol.value(), kChartCells);
  std::vector<size_t> edges;
  for (size_t i = 0; i < cells.size(); ++i)
    if (uint8_t(cells[i]) == 0xB3) edges.push_back(i);
  ASSERT_GE(edges.size(), 3u) << cells;
  for (size_t i = 1; i < edges.size(); ++i) {
    const size_t gap = edges[i] - edges[i - 1];
    EXPECT_TRUE(gap == 15 || gap == 16) << cells;
    // High and low between them by turns.
    const char between = cells[edges[i - 1] + 1];
    EXPECT_EQ(cells.substr(edges[i - 1] + 1, gap - 1), std::string(gap - 1, between));
    if (i + 1 < edges.size()) {
      EXPECT_NE(cells[edges[i] + 1], between);
    }
  }
  // The other pins: low inputs all along.
  EXPECT_EQ(rig.box_text(1, 0, 7 + kChartCells), " 1 in  " + std::string(kChartCells, '_'));
}

TEST(TimeChartSession, ThePlotOfTheCountRisesRecordByRecord) {
  BoardRig rig;
  blink_with(rig, 'G', 4s);
  // The count, as the last record gave it: one a blink of some 622 ms.
  platform::BoardRecord last{};
  const uint32_t records = rig.board->view().records;
  ASSERT_GE(records, 10u);
  ASSERT_TRUE(rig.board->record(records - 1, last));
  const int count = last[16 + 2 + 2];  // B2, RAM byte 4
  const std::string header = "COUNT = " + std::to_string(count) + " ";
  EXPECT_EQ(rig.box_text(0, 0, int(header.size())), header);
  EXPECT_EQ(rig.box_text(0, 54, 6), "1 of 2");
  // Each column's height in half rows, from the bottom; they never fall,
  // and the newest stands highest.
  const int rows = 14;
  std::vector<int> heights;
  for (int c = 0; c < kChartCells; ++c) {
    int h = 0;
    for (int r = rows; r >= 1; --r) {
      const uint8_t ch = uint8_t(rig.box_text(r, kChartCol.value() + c, 1)[0]);
      h += ch == 0xDB ? 2 : ch == 0xDC ? 1 : 0;
    }
    heights.push_back(h);
  }
  for (int c = 1; c < kChartCells; ++c) EXPECT_GE(heights[size_t(c)], heights[size_t(c - 1)]) << c;
  EXPECT_GT(heights.back(), heights.front());
  EXPECT_GT(heights.back(), rows);
}

}  // namespace
}  // namespace brimo::test
