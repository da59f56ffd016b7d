#include "link/debug_display.hh"

#include <array>
#include <string_view>

#include "link/debug_text.hh"

namespace brimo {

namespace {

constexpr uint8_t kIndicatorCol = 15;
constexpr uint8_t kIndicator = 0x04;

// The hint row as a PlacedText; its row offset depends on the window height.
struct HintRow {
  std::array<char, 48> bytes{};
  size_t size = 0;

  explicit HintRow(uint8_t row) {
    auto entry = [&](uint8_t col, std::string_view text) {
      bytes[size++] = char(col);
      bytes[size++] = char(row);
      for (char c : text) bytes[size++] = c;
      bytes[size++] = '~';
    };
    entry(0, TEXT_KEY "Key" TEXT_DIALOG " Exit");
    entry(kIndicatorCol, TEXT_DEBUG_IDLE "\x04");
    entry(23, TEXT_TITLE "DEBUG Run");
    bytes[size++] = '~';
  }
  PlacedText text() const { return PlacedText(bytes.data(), size); }
};

void redraw_text(Console& console, const DebugText& text) {
  console.set_colour(ColourRole::DialogText);
  for (int r = 0; r < text.rows(); ++r) {
    console.at_box(0, uint8_t(r));
    for (uint8_t ch : text.row(r)) console.put_char(ch);
  }
}

}  // namespace

uint8_t debug_rows(uint8_t screen_rows) {
  uint8_t rows = uint8_t(screen_rows - 10);
  if (rows > 50) rows = 50;
  return rows == 0 ? 1 : rows;
}

void debug_display(Console& console, Link& link, LinkPort port, const DebugTable& table) {
  platform::Bus& bus = link.bus();
  const uint8_t rows = debug_rows(console.screen.rows);
  const uint8_t hint_row = uint8_t(rows + 1);
  console.open_box(32, uint8_t(rows + 2), HintRow(hint_row).text());
  DebugText text(rows);
  // Keys typed while "Connecting..." or "Downloading..." showed are not the
  // key that ends a window the user has not seen yet.
  bus.enable_interrupts();
  while (console.poll_key()) {
  }
  bus.disable_interrupts();

  // The notification runs between a record's marker and its first byte: one
  // character write, at the indicator's cell in DebugReceive.
  const std::function<void()> marker = [&console] { console.put_char(kIndicator); };
  for (;;) {
    console.at_box(kIndicatorCol, hint_row);
    console.set_colour(ColourRole::DebugIdle);
    console.put_char(kIndicator);
    console.set_colour(ColourRole::DebugReceive);
    console.at_box(kIndicatorCol, hint_row);

    bus.enable_interrupts();
    if (console.poll_key()) return;
    bus.disable_interrupts();

    RecordResult got = link.receive_record(port, RecordMode::Record, &marker);
    // A handshake reply carries no new record: the old one is not shown again.
    if (got.kind != RecordResult::Kind::Record) continue;
    if (render_record(text, table, link.record)) redraw_text(console, text);
  }
}

}  // namespace brimo
