#include "windows/plot_window.hh"

#include <algorithm>
#include <cstdio>

#include "link/debug_text.hh"
#include "link/debug_values.hh"

namespace brimo {

namespace {

constexpr uint8_t kLeastHeight = 12;
constexpr uint8_t kMostHeight = 20;
// Rows besides the chart's: the header above it, the time scale's two below.
constexpr int kOtherRows = 3;
constexpr uint8_t kFull = 0xDB;
constexpr uint8_t kLowerHalf = 0xDC;
constexpr uint8_t kZero = '_';
constexpr uint8_t kScaleTick = 0xB4;
constexpr uint8_t kScaleSide = 0xB3;

std::array<PlacedRun, 7> plot_hints(uint8_t row) {
  return {{{Column(0), row, ColourRole::DialogKey, "\x1B\x1A"},
           {Column(2), row, ColourRole::DialogText, " Variable  "},
           {Column(13), row, ColourRole::DialogKey, "1 2 5 0"},
           {Column(20), row, ColourRole::DialogText, " Span (0: 10 s)  "},
           {Column(37), row, ColourRole::DialogKey, "ESC"},
           {Column(40), row, ColourRole::DialogText, " Close"},
           {Column(55), row, ColourRole::TitleText, "Graph"}}};
}

}  // namespace

std::vector<PlotVariable> plot_variables(const ModuleProgram& program) {
  std::vector<PlotVariable> out;
  const DebugTable& table = program.debug;
  const int entries = std::min<int>(table.entry_count, DebugTable::kStoreBytes / 4);
  for (int e = 0; e < entries; ++e) {
    const uint16_t at = table.entry(e).descriptor;
    if (at >= DebugTable::kStoreBytes) continue;
    DebugItems items;
    const int count = debug_items(std::span<const uint8_t>(table.store).subspan(at), items);
    for (int i = 0; i < count; ++i) {
      const DebugItem& item = items[size_t(i)];
      auto same = [&](const PlotVariable& v) { return v.code == item.code; };
      if (std::none_of(out.begin(), out.end(), same))
        out.push_back({item.code, item_name(item, program.names)});
    }
  }
  return out;
}

uint32_t plot_top(uint32_t highest) {
  static constexpr uint32_t kSteps[] = {10, 15, 20, 25, 30, 40, 50, 60, 80};
  for (uint64_t power = 1;; power *= 10)
    for (uint32_t step : kSteps)
      if (step * power >= uint64_t(highest) * 10 && step * power >= 10)
        return uint32_t(step * power / 10);
}

PlotWindow::PlotWindow(Console& console, platform::ModuleBoard& board, ModuleDesk& desk)
    : console_(console),
      board_(board),
      desk_(desk),
      variables_(plot_variables(desk.program)),
      height_(chart_box_height(console, kLeastHeight, kMostHeight)),
      // An even count, so that the middle row's mark is half the top.
      rows_(std::min(kMaxRows, height_ - 2 - kOtherRows) / 2 * 2) {
  if (desk_.plot_span >= kChartSpans.size()) desk_.plot_span = 3;
  // The variable plotted last time, while the program still shows it.
  for (size_t i = 0; i < variables_.size(); ++i)
    if (desk.plot_variable == variables_[i].code) variable_ = int(i);
  if (variable_ < 0 && !variables_.empty()) variable_ = 0;
}

void PlotWindow::open() {
  console_.open_box(kChartBoxWidth, height_, plot_hints(uint8_t(height_ - 1)));
  shown_.drawn = false;
  refresh();
}

PlotWindow::Picture PlotWindow::picture() {
  Picture p;
  p.variable = variable_;
  p.span = desk_.plot_span;
  if (variable_ < 0) return p;
  const uint8_t code = variables_[size_t(variable_)].code;
  const platform::BoardView view = board_.view();
  const uint64_t now = view.module_ns;
  const uint64_t cell = span_ns() / kChartCells;
  const uint32_t kept = std::min<uint32_t>(view.records, platform::ModuleBoard::kRecordsKept);
  // The records in time order, each value held until the next.
  for (uint32_t i = view.records - kept; i < view.records; ++i) {
    ModuleRecord record;
    uint64_t at = 0;
    if (!board_.record(i, record.bytes) || !board_.record_time(i, at) || at > now) continue;
    DebugItems items;
    const int count = record_items(desk_.program.debug, record, items);
    if (std::none_of(items.begin(), items.begin() + count,
                     [&](const DebugItem& item) { return item.code == code; }))
      continue;
    const uint16_t value = fetch_value(record, code).value;
    p.latest = value;
    // The first column that ends after the record.
    const uint64_t back = (now - at) / cell;
    const int from = back >= uint64_t(kChartCells) ? 0 : kChartCells - 1 - int(back);
    for (int c = from; c < kChartCells; ++c) p.columns[size_t(c)] = value;
  }
  uint32_t highest = 0;
  for (const std::optional<uint16_t>& v : p.columns)
    if (v) highest = std::max<uint32_t>(highest, *v);
  p.top = plot_top(highest);
  return p;
}

bool PlotWindow::stale() {
  return shown_.differs(picture());
}

bool PlotWindow::refresh() {
  return shown_.show(picture(), [this](const Picture& p) { draw(p); });
}

void PlotWindow::draw(const Picture& p) {
  const uint8_t width = kChartBoxWidth;
  console_.set_colour(ColourRole::DialogText);
  console_.at_box(Column(0), 0);
  std::string header;
  if (p.variable < 0) {
    header = "The program's DEBUG statements show no variable.";
  } else {
    header = variables_[size_t(p.variable)].name + " = " +
             (p.latest ? std::to_string(*p.latest) : std::string("(no record yet)"));
    const std::string which =
        std::to_string(p.variable + 1) + " of " + std::to_string(variables_.size());
    header.resize(std::max<size_t>(header.size() + 1, width - which.size()), ' ');
    header += which;
  }
  header.resize(width, ' ');
  console_.print_text(header);
  // Two levels a row: the bar's height in half rows.
  const uint32_t levels = uint32_t(rows_) * 2;
  for (int r = 0; r < rows_; ++r) {
    const uint8_t row = uint8_t(1 + r);
    const int from_bottom = rows_ - 1 - r;
    console_.at_box(Column(0), row);
    console_.set_colour(ColourRole::DialogText);
    // The top at the top row, 0 at the bottom one, and half the top at the
    // middle row's top edge when it is a whole number.
    const bool labelled = r == 0 || from_bottom == 0 || (r == rows_ / 2 && p.top % 2 == 0);
    const uint32_t value = from_bottom == 0 ? 0 : p.top * uint32_t(rows_ - r) / uint32_t(rows_);
    // The labels fill the columns before the scale's line, which stands
    // just left of the chart's first cell.
    char label[16] = "";
    std::snprintf(label, sizeof label, "%*s", kChartCol.value() - 1, "");
    if (labelled) std::snprintf(label, sizeof label, "%*u", kChartCol.value() - 1, unsigned(value));
    console_.print_text(label);
    console_.put_char(labelled ? kScaleTick : kScaleSide);
    for (const std::optional<uint16_t>& v : p.columns) {
      uint8_t glyph = ' ';
      if (v) {
        const uint32_t height = uint32_t((uint64_t(*v) * levels + p.top / 2) / p.top);
        const uint32_t below = uint32_t(from_bottom) * 2;
        glyph = height >= below + 2 ? kFull : height == below + 1 ? kLowerHalf : ' ';
        if (*v == 0 && from_bottom == 0) glyph = kZero;
      }
      console_.put_char(glyph);
    }
    console_.print_spaces(uint8_t(width - kChartCol.value() - kChartCells));
  }
  draw_time_axis(console_, uint8_t(1 + rows_), span_ns());
}

bool PlotWindow::key(KeyCode code) {
  if (code == key::Esc) return false;
  const int n = int(variables_.size());
  if (n > 0 && (code == key::Left || code == key::Right || code == key::Up || code == key::Down)) {
    const bool forward = code == key::Right || code == key::Down;
    variable_ = (variable_ + (forward ? 1 : n - 1)) % n;
    desk_.plot_variable = variables_[size_t(variable_)].code;
  } else if (std::optional<int> span = chart_span_for(code)) {
    desk_.plot_span = uint8_t(*span);
  }
  return true;
}

void plot_window(Console& console, platform::ModuleBoard& board, ModuleDesk& desk) {
  PlotWindow window(console, board, desk);
  run_chart(console, window);
}

}  // namespace brimo
