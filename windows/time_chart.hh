#pragma once
// What the two windows that show the module over time share (the timeline
// of the pins, T in the Module window, and the plot of a DEBUG value, G):
// a chart of 50 cells a row, the span of module time it covers (1, 2, 5 or
// 10 s, chosen by the keys 1, 2, 5 and 0), the time scale under it, and how
// often it moves on.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.hh"

namespace brimo {

inline constexpr uint8_t kChartBoxWidth = 60;
inline constexpr int kChartCells = 50;
// The chart's first column in the box; the labels of its rows go before it.
inline constexpr Column kChartCol(7);

struct ChartSpan {
  uint64_t ns;
  KeyCode key;
};
inline constexpr std::array<ChartSpan, 4> kChartSpans = {{
    {1'000'000'000, '1'},
    {2'000'000'000, '2'},
    {5'000'000'000, '5'},
    {10'000'000'000, '0'},
}};

// The span a key chooses, as its place in kChartSpans.
std::optional<int> chart_span_for(KeyCode code);

// The scale of a chart of `span_ns` on two rows: a rule with a tick every
// ten cells, and below it the times of the ticks ("-2 s" ... "now").
void draw_time_axis(Console& console, uint8_t row, uint64_t span_ns);
// The times of the ticks, as the second row shows them.
std::string time_axis_labels(uint64_t span_ns);

// The tallest box from `least` to `most` rows that open_box centres on the
// screen.
uint8_t chart_box_height(const Console& console, uint8_t least, uint8_t most);

// A chart moves on by a cell every span / 50; it is drawn again no more
// often than about 25 times a second.
WakePace chart_pace(uint64_t span_ns);

// The picture a chart shows, so that it is drawn again only when what it
// would show has changed.
template <class Picture>
struct ShownPicture {
  Picture picture{};
  bool drawn = false;

  bool differs(const Picture& p) const { return !drawn || p != picture; }
  // Draws `p` unless it is what is shown; true when it drew.
  template <class Draw>
  bool show(const Picture& p, Draw&& draw) {
    if (!differs(p)) return false;
    draw(p);
    picture = p;
    drawn = true;
    return true;
  }
};

// A chart as a window of its own: opened, then drawn again whenever what it
// shows changes, at its span's pace, until a key it does not keep (Esc).
template <class Chart>
void run_chart(Console& console, Chart& chart) {
  chart.open();
  for (;;) {
    chart.refresh();
    const std::optional<KeyCode> code =
        console.wait_key_unless([&chart] { return chart.stale(); }, chart_pace(chart.span_ns()));
    if (code && !chart.key(*code)) return;
  }
}

}  // namespace brimo
