#pragma once
// The real display, keyboard and system of brimo: a terminal. The renderer
// shows the cell grid (changes only) before every key wait and, during long
// work, within 20 ms of a change through refresh_if_due. Keys come through
// the key decoder. When the terminal is resized the grid keeps its layout
// until the program takes the new size (size_changed, take_new_size); a
// terminal below 64 x 16 shows a one-line notice instead, and keys wait
// until it is large enough again. A stop (SIGTSTP) gives the terminal back
// at the next key wait, and a continue takes it again.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/display.hh"
#include "platform/keyboard.hh"
#include "platform/system.hh"
#include "terminal/key_input.hh"
#include "terminal/terminal_locale.hh"
#include "terminal/terminal_screen.hh"

namespace brimo::terminal {

struct TerminalConfig {
  int in_fd = 0;
  int out_fd = 1;
  // The terminal type; null takes $TERM.
  const char* term = nullptr;
  // The locale's character set name (posix::adopt_locale()).
  std::string codeset = "UTF-8";
  // How long work that waits for nothing runs before the screen shows it.
  std::chrono::milliseconds busy_shows{20};
  // The terminal is a multiplexer's (tmux, screen), which keeps the
  // program's requests from the terminal it runs in: Alt may arrive as the
  // character's eighth bit there.
  bool multiplexed = false;
  // The attribute pairs the program draws with (TerminalScreen::set_pairs).
  ColourPairs pairs;
};

// Whether the program runs under a terminal multiplexer: $TMUX or $STY set,
// or a terminal type of tmux or screen.
bool under_multiplexer(const char* term);

class Terminal : public platform::Display, public platform::Keyboard, public platform::System {
 public:
  explicit Terminal(TerminalConfig config);
  ~Terminal() override;

  // Display.
  void console_write(uint8_t ch) override;
  uint8_t video_mode() override;
  void set_border(uint8_t) override {}
  void set_bright_background(bool bright) override { screen_.set_bright_background(bright); }
  void set_cursor_shape(uint8_t start, uint8_t end) override;
  uint8_t columns() override { return columns_; }
  uint8_t last_row() override { return uint8_t(rows_ - 1); }
  platform::Cell* cells() override { return grid_.data(); }
  void update() override { refresh(); }
  void update_if_due() override { refresh_if_due(); }
  void busy_begin() override;
  void busy_end() override;
  void enter_full_screen() override;
  void leave_full_screen() override;
  bool size_changed() override;
  void take_new_size() override;

  // Keyboard.
  bool key_waiting() override;
  void wait_for_key() override;
  bool wait_for_key_for(std::chrono::nanoseconds timeout) override;
  platform::RawKey read_key() override;
  bool shift_held() override { return last_shift_; }
  platform::RawKey alt_key() override { return {0, last_alt_scan_}; }

  // System.
  platform::DosVersion dos_version() override { return {6, 22}; }
  uint16_t code_page() override { return charset_.code_page; }

  // Why full-screen mode cannot start, or empty.
  std::string full_screen_problem() const;
  // Shows the changed cells when the last look is 20 ms old; cheap enough to
  // call from busy loops as often as they like.
  void refresh_if_due();
  // Shows the changed cells now.
  void refresh();
  bool full_screen() const { return full_screen_; }

 private:
  using Clock = std::chrono::steady_clock;
  void follow_resize();
  void follow_stops();
  void arm_restore();
  void flush_console();
  // The terminal is below the smallest size the program's screen needs.
  bool too_small() const;
  bool take_key();
  // wait_for_key until the deadline, if there is one; false at the deadline.
  bool wait_until(std::optional<Clock::time_point> deadline);
  // Reads what the terminal sent within the timeout (-1: wait as long as it
  // takes); a closed terminal ends the program like a hangup.
  void read_input(int timeout_ms);

  TerminalConfig config_;
  TerminalCharset charset_;
  uint8_t columns_ = 80;
  uint8_t rows_ = 25;
  int real_columns_ = 80;
  int real_rows_ = 25;
  std::vector<platform::Cell> grid_;
  TerminalScreen screen_;
  KeyInput input_;
  bool full_screen_ = false;
  std::optional<InputKey> pending_;
  bool last_shift_ = false;
  uint8_t last_alt_scan_ = 0;
  Clock::time_point last_look_{};
  // Console output not yet written, and all of it from before full-screen
  // mode (the banner), which a terminal without an alternate screen shows
  // again after it.
  std::string console_pending_;
  std::string console_record_;
  bool been_full_screen_ = false;
  std::string armed_restore_;
  // While busy: a second thread that shows the cells once the work has taken
  // kBusyShows; the program's own thread touches neither the cells nor the
  // terminal until busy_end has stopped it.
  std::thread busy_watch_;
  std::mutex busy_mutex_;
  std::condition_variable busy_over_;
  bool busy_ = false;
};

}  // namespace brimo::terminal
