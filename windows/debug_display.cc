#include "windows/debug_display.hh"

#include <array>
#include <string_view>

#include "link/debug_text.hh"
#include "link/record_reader.hh"

namespace brimo {

namespace {

constexpr Column kIndicatorCol(15);
constexpr uint8_t kIndicator = 0x04;

// The hint row; its row offset depends on the window height.
constexpr std::array<PlacedRun, 4> hint_texts(uint8_t row) {
  return {{{Column(0), row, ColourRole::DialogKey, "Key"},
           {Column(3), row, ColourRole::DialogText, " Exit"},
           {kIndicatorCol, row, ColourRole::DebugIdle, "\x04"},
           {Column(23), row, ColourRole::TitleText, "DEBUG Run"}}};
}

void redraw_text(Console& console, const DebugText& text) {
  console.set_colour(ColourRole::DialogText);
  for (int r = 0; r < text.rows(); ++r) {
    console.at_box(Column(0), uint8_t(r));
    for (uint8_t ch : text.row(r)) console.put_char(ch);
  }
}

}  // namespace

uint8_t debug_rows(uint8_t screen_rows) {
  uint8_t rows = uint8_t(screen_rows - 10);
  if (rows > 50) rows = 50;
  return rows == 0 ? 1 : rows;
}

// The hint row says why the module stopped, in the error colour, over the
// whole row; any key still ends the window.
void show_stop(Console& console, uint8_t hint_row, const std::string& words) {
  console.at_box(Column(0), hint_row);
  console.set_colour(ColourRole::ErrorText);
  for (size_t i = 0; i < DebugText::kColumns; ++i)
    console.put_char(i < words.size() ? uint8_t(words[i]) : uint8_t(' '));
}

void debug_display(Console& console, Link& link, LinkPort port, const DebugTable& table,
                   const std::function<std::optional<std::string>()>& stopped,
                   const std::function<bool()>& halted) {
  const uint8_t rows = debug_rows(console.screen.rows());
  const uint8_t hint_row = uint8_t(rows + 1);
  console.open_box(32, uint8_t(rows + 2), hint_texts(hint_row));
  DebugText text(rows);
  // Keys typed while "Connecting..." or "Downloading..." showed are not the
  // key that ends a window the user has not seen yet.
  while (console.poll_key()) {
  }

  // The notification runs between a record's marker and its first byte: one
  // character write, at the indicator's cell in DebugReceive.
  const std::function<void()> marker = [&console] { console.put_char(kIndicator); };
  bool stop_shown = false;
  for (;;) {
    if (halted && halted()) return;
    if (!stop_shown && stopped) {
      if (std::optional<std::string> words = stopped()) {
        show_stop(console, hint_row, *words);
        stop_shown = true;
      }
    }
    if (!stop_shown) {
      console.at_box(kIndicatorCol, hint_row);
      console.set_colour(ColourRole::DebugIdle);
      console.put_char(kIndicator);
      console.set_colour(ColourRole::DebugReceive);
      console.at_box(kIndicatorCol, hint_row);
    }

    // The keyboard is looked at between transfers only; a simulated module
    // that sends nothing for a while is waited for there.
    link.wait_for_activity(port);
    if (console.poll_key()) return;

    RecordResult got = read_record(link, port, stop_shown ? nullptr : &marker);
    // A handshake reply carries no new record: the old one is not shown again.
    if (got.kind != RecordResult::Kind::Record) continue;
    if (render_record(text, table, got.record)) redraw_text(console, text);
  }
}

}  // namespace brimo
