#include "windows/time_chart.hh"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace brimo {

namespace {

constexpr int kTickEvery = 10;
constexpr uint8_t kRule = 0xC4;
constexpr uint8_t kTick = 0xC1;
constexpr uint8_t kRuleStart = 0xC0;
constexpr uint8_t kRuleEnd = 0xD9;
constexpr std::chrono::milliseconds kLeastRedraw(40);

// "-0.8", "-4": seconds before now, one decimal where it has one.
std::string seconds_before(uint64_t ns) {
  const uint64_t tenths = ns / 100'000'000;
  char text[16];
  if (tenths % 10 == 0)
    std::snprintf(text, sizeof text, "-%llu", static_cast<unsigned long long>(tenths / 10));
  else
    std::snprintf(text, sizeof text, "-%llu.%llu", static_cast<unsigned long long>(tenths / 10),
                  static_cast<unsigned long long>(tenths % 10));
  return text;
}

}  // namespace

std::optional<int> chart_span_for(KeyCode code) {
  for (size_t i = 0; i < kChartSpans.size(); ++i)
    if (kChartSpans[i].key == code) return int(i);
  return std::nullopt;
}

std::string time_axis_labels(uint64_t span_ns) {
  // The labels centred under the rule's start, its ticks and its end, in a
  // row as wide as the box.
  std::string row(kChartBoxWidth, ' ');
  const int ticks = kChartCells / kTickEvery;
  for (int i = 0; i <= ticks; ++i) {
    const int cell = std::min(i * kTickEvery, kChartCells - 1);
    std::string label =
        i == ticks ? "now" : seconds_before(span_ns * uint64_t(ticks - i) / uint64_t(ticks));
    if (i == 0) label += " s";
    const int centre = kChartCol.value() + cell;
    int from = centre - int(label.size()) / 2;
    from = std::clamp(from, 0, int(kChartBoxWidth) - int(label.size()));
    row.replace(size_t(from), label.size(), label);
  }
  return row;
}

void draw_time_axis(Console& console, uint8_t row, uint64_t span_ns) {
  console.set_colour(ColourRole::DialogText);
  console.at_box(Column(0), row);
  console.print_spaces(uint8_t(kChartCol.value()));
  for (int cell = 0; cell < kChartCells; ++cell) {
    const uint8_t ch = cell == 0                 ? kRuleStart
                       : cell == kChartCells - 1 ? kRuleEnd
                       : cell % kTickEvery == 0  ? kTick
                                                 : kRule;
    console.put_char(ch);
  }
  console.print_spaces(uint8_t(kChartBoxWidth - kChartCol.value() - kChartCells));
  console.at_box(Column(0), uint8_t(row + 1));
  console.print_text(time_axis_labels(span_ns));
}

uint8_t chart_box_height(const Console& console, uint8_t least, uint8_t most) {
  const int rows = console.screen.rows();
  for (int h = most; h > least; --h) {
    const int top = rows / 2 - h / 2;
    if (top >= 0 && top + h + 1 <= rows - 1) return uint8_t(h);
  }
  return least;
}

WakePace chart_pace(uint64_t span_ns) {
  const std::chrono::nanoseconds cell(span_ns / kChartCells);
  return {kLeastRedraw, std::max<std::chrono::nanoseconds>(cell, kLeastRedraw)};
}

}  // namespace brimo
