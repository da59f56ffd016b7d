#pragma once
// G in the Module window: the plot of a value that the program's DEBUG
// statements show, over the last seconds of module time (1, 2, 5 or 10 s),
// as a serial plotter draws it: one column for each fiftieth of the span,
// a bar of block glyphs as high as the value the last record before the
// column's end gave (held until the next), on a scale from 0 to a round
// top above the highest value in view, written at the left. Left and Right
// choose the variable among those the statements show; the plot follows
// the records live while the module runs.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.hh"
#include "platform/module_board.hh"
#include "windows/module_desk.hh"
#include "windows/time_chart.hh"

namespace brimo {

struct PlotVariable {
  uint8_t code;
  std::string name;  // as the statements show it (or SYMBOL named it)
};

// The variables the program's DEBUG statements show, each once, in the
// order they first appear.
std::vector<PlotVariable> plot_variables(const ModuleProgram& program);

// The smallest of 1, 1.5, 2, 2.5, 3, 4, 5, 6 and 8 times a power of ten
// that is at least `highest` (1 for 0).
uint32_t plot_top(uint32_t highest);

class PlotWindow {
 public:
  static constexpr int kMaxRows = 14;

  PlotWindow(Console& console, platform::ModuleBoard& board, ModuleDesk& desk);

  void open();
  bool refresh();
  // Acts on a key; false for Esc, which closes the window.
  bool key(KeyCode code);
  bool stale();
  uint64_t span_ns() const { return kChartSpans[desk_.plot_span].ns; }
  int chart_rows() const { return rows_; }

 private:
  struct Picture {
    int variable = -1;
    int span = 0;
    std::optional<uint16_t> latest;
    uint32_t top = 1;
    // Each column's value, when a record gave one by its end.
    std::array<std::optional<uint16_t>, kChartCells> columns{};
    friend bool operator==(const Picture&, const Picture&) = default;
  };
  Picture picture();
  void draw(const Picture& p);

  Console& console_;
  platform::ModuleBoard& board_;
  ModuleDesk& desk_;
  std::vector<PlotVariable> variables_;
  uint8_t height_;
  int rows_;
  int variable_ = -1;
  ShownPicture<Picture> shown_;
};

// The window until Esc.
void plot_window(Console& console, platform::ModuleBoard& board, ModuleDesk& desk);

}  // namespace brimo
