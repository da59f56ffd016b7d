#pragma once
// The console layer as one record: the case tables, the screen, the last box
// opened, and the keyboard; with the keyboard operations and the drawing
// operations of dialogs.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "console/inline_text.hh"
#include "console/key_code.hh"
#include "console/screen.hh"
#include "console/system_case_tables.hh"
#include "platform/background.hh"
#include "platform/keyboard.hh"
#include "platform/system.hh"

namespace brimo {

// The last box opened; its origin is where PlacedText offsets count from.
struct DialogBox {
  Column origin_col;
  uint8_t origin_row = 0;
  uint8_t width = 0;
  uint8_t height = 0;
};

// How often a key wait lets the host's background work run: no sooner than
// `min_gap` after its last run, however soon the work is due, and, when
// `max_gap` is given, no later than that, however late it is due.
struct WakePace {
  std::chrono::nanoseconds min_gap;
  std::optional<std::chrono::nanoseconds> max_gap;
};

// Key waits in the editor and in dialogs: often enough to be told of what
// the module does at once, seldom enough to cost nothing to speak of.
inline constexpr WakePace kKeyWaitPace{std::chrono::milliseconds(100), std::nullopt};

// Thrown from the keyboard operations when the display has changed size (a
// resized terminal window), once the screen has taken the new size. The
// editor loop catches it: a dialog that waited for the key is closed, and
// the editor screen is laid out again.
struct ScreenResized {};

class Console {
 public:
  Console(platform::Display& display, platform::Keyboard& keyboard, platform::System& system);

  CaseTables cases;
  Screen screen;
  DialogBox box;

  // Keyboard. Each throws ScreenResized when the display changed size; every
  // wait lets the background work run while it waits.
  std::optional<KeyCode> poll_key();
  KeyCode wait_key();
  // wait_key, but after every run of the background work it stops as soon
  // as `stop` holds, returning nothing.
  std::optional<KeyCode> wait_key_unless(const std::function<bool()>& stop, WakePace pace);
  // The editor's wait: wait_key, or key::News when the news check (below)
  // holds.
  KeyCode wait_key_or_news();
  KeyCode flush_and_wait_key();
  KeyCode wait_key_upper();

  // Output at the output position.
  void put_char(uint8_t ch) { screen.put_char(ch); }
  void set_colour(ColourRole role) { screen.set_colour(role); }
  // Moves the output position to a place inside the last box.
  void at_box(Column col, uint8_t row) {
    screen.move_to(box.origin_col + col.value(), uint8_t(box.origin_row + row));
  }

  // Dialogs.
  // The characters as they are, in the current colour.
  void print_text(std::string_view text);
  void print_inline(InlineText text);
  void print_placed(PlacedText text);
  void open_box(uint8_t width, uint8_t height, PlacedText text);
  void repeat_char(uint8_t ch, uint8_t count);
  void print_spaces(uint8_t count);
  // "Hit any key", and a new key awaited; when `stop` is given, also ended,
  // without a key, as soon as it holds.
  void hit_any_key(const std::function<bool()>& stop = {});
  void print_error(std::string_view message);

  platform::Keyboard& keyboard() { return keyboard_; }
  // What the host does while keys are awaited (none: nothing).
  void set_background(platform::Background* background) { background_ = background; }
  // Whether there is news the editor must be told of at once, asked after
  // each run of the background work while the editor waits.
  void set_news(std::function<bool()> news) { news_ = std::move(news); }

 private:
  platform::Keyboard& keyboard_;
  platform::Background* background_ = nullptr;
  std::function<bool()> news_;
};

}  // namespace brimo
