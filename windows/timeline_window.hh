#pragma once
// T in the Module window: the timeline, the last seconds of each pin of the
// simulated module as a row of glyphs, one cell for each fiftieth of the
// span (1, 2, 5 or 10 s): high (the upper half block), low (an underline),
// an edge (a bar) where the level changed once or twice in the cell, and
// activity (the shaded block) where it changed more often, where PWM,
// SOUND, SEROUT or SERIN played on the pin or where POT measured it. Each
// row names its pin and its direction now; a time scale runs below. It
// follows the board live.
#include <array>
#include <cstdint>

#include "console/console.hh"
#include "platform/module_board.hh"
#include "windows/module_desk.hh"
#include "windows/time_chart.hh"

namespace brimo {

inline constexpr uint8_t kTimelineHigh = 0xDF;
inline constexpr uint8_t kTimelineLow = '_';
inline constexpr uint8_t kTimelineEdge = 0xB3;
inline constexpr uint8_t kTimelineBusy = 0xB1;

// The glyph of the cell of `count` slots that ends with slot `last`; a
// blank where the board was not watching.
uint8_t timeline_glyph(const platform::PinSlots& slots, int pin, uint64_t last, int count);

class TimelineWindow {
 public:
  // Shows the span the desk names, and keeps the one chosen there.
  TimelineWindow(Console& console, platform::ModuleBoard& board, ModuleDesk& desk);

  void open();
  // Draws again when what is shown has changed; true when it drew.
  bool refresh();
  // Acts on a key; false for Esc, which closes the window.
  bool key(KeyCode code);
  bool stale();
  uint64_t span_ns() const { return kChartSpans[desk_.timeline_span].ns; }

 private:
  struct Picture {
    std::array<std::array<uint8_t, kChartCells>, platform::kBoardPins> cells{};
    std::array<bool, platform::kBoardPins> outputs{};
    int span = 0;
    friend bool operator==(const Picture&, const Picture&) = default;
  };
  Picture picture();
  void draw(const Picture& p);

  Console& console_;
  platform::ModuleBoard& board_;
  ModuleDesk& desk_;
  ShownPicture<Picture> shown_;
  platform::PinSlots slots_;
};

// The window until Esc.
void timeline_window(Console& console, platform::ModuleBoard& board, ModuleDesk& desk);

}  // namespace brimo
