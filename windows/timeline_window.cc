#include "windows/timeline_window.hh"

namespace brimo {

namespace {

using platform::PinSlots;

constexpr uint8_t kHeight = 12;
constexpr uint8_t kAxisRow = 8;

std::array<PlacedRun, 5> timeline_hints(uint8_t row) {
  return {{{Column(0), row, ColourRole::DialogKey, "1 2 5 0"},
           {Column(7), row, ColourRole::DialogText, " Span (0: 10 s)  "},
           {Column(24), row, ColourRole::DialogKey, "ESC"},
           {Column(27), row, ColourRole::DialogText, " Close"},
           {Column(52), row, ColourRole::TitleText, "Timeline"}}};
}

}  // namespace

uint8_t timeline_glyph(const PinSlots& slots, int pin, uint64_t last, int count) {
  bool known = false, busy = false;
  int edges = 0;
  uint8_t newest = 0;
  for (int i = count - 1; i >= 0; --i) {
    if (uint64_t(i) > last) continue;
    const uint8_t s = slots.at(pin, last - uint64_t(i));
    if (!(s & PinSlots::kKnown)) continue;
    known = true;
    busy = busy || (s & PinSlots::kWave);
    edges += PinSlots::edges(s);
    newest = s;
  }
  if (!known) return ' ';
  if (busy || edges >= 3) return kTimelineBusy;
  if (edges > 0) return kTimelineEdge;
  return newest & PinSlots::kLevel ? kTimelineHigh : kTimelineLow;
}

TimelineWindow::TimelineWindow(Console& console, platform::ModuleBoard& board, ModuleDesk& desk)
    : console_(console), board_(board), desk_(desk) {
  if (desk_.timeline_span >= kChartSpans.size()) desk_.timeline_span = 0;
}

void TimelineWindow::open() {
  console_.open_box(kChartBoxWidth, kHeight, timeline_hints(kHeight - 1));
  shown_.drawn = false;
  refresh();
}

TimelineWindow::Picture TimelineWindow::picture() {
  Picture p;
  p.span = desk_.timeline_span;
  board_.pin_slots(slots_);
  const int per_cell = int(span_ns() / kChartCells / PinSlots::kSlotNs);
  for (int pin = 0; pin < platform::kBoardPins; ++pin) {
    // The newest cell ends with the present slot.
    for (int cell = 0; cell < kChartCells; ++cell) {
      const uint64_t back = uint64_t(kChartCells - 1 - cell) * uint64_t(per_cell);
      p.cells[size_t(pin)][size_t(cell)] =
          back > slots_.newest ? ' ' : timeline_glyph(slots_, pin, slots_.newest - back, per_cell);
    }
    p.outputs[size_t(pin)] = slots_.at(pin, slots_.newest) & PinSlots::kOutput;
  }
  return p;
}

bool TimelineWindow::stale() {
  return shown_.differs(picture());
}

bool TimelineWindow::refresh() {
  return shown_.show(picture(), [this](const Picture& p) { draw(p); });
}

void TimelineWindow::draw(const Picture& p) {
  for (int pin = 0; pin < platform::kBoardPins; ++pin) {
    console_.at_box(Column(0), uint8_t(pin));
    console_.set_colour(ColourRole::DialogKey);
    console_.put_char(' ');
    console_.put_char(uint8_t('0' + pin));
    console_.set_colour(ColourRole::DialogText);
    console_.print_text(p.outputs[size_t(pin)] ? " out " : " in  ");
    // Every glyph in the box's text colour: the shaded block's pattern of
    // it on the box's background reads in every colour set (the key colour
    // is white on light grey in some).
    for (uint8_t glyph : p.cells[size_t(pin)]) console_.put_char(glyph);
    console_.print_spaces(uint8_t(kChartBoxWidth - kChartCol.value() - kChartCells));
  }
  draw_time_axis(console_, kAxisRow, span_ns());
}

bool TimelineWindow::key(KeyCode code) {
  if (code == key::Esc) return false;
  if (std::optional<int> span = chart_span_for(code)) desk_.timeline_span = uint8_t(*span);
  return true;
}

void timeline_window(Console& console, platform::ModuleBoard& board, ModuleDesk& desk) {
  TimelineWindow window(console, board, desk);
  run_chart(console, window);
}

}  // namespace brimo
