#pragma once
// A scripted host for tests: in-memory display cells with recorded console
// output, a queue of keys, and a chosen DOS version and code page. File
// services and the printer ports are plugged in by the test (real files in a
// temporary directory, the simulated ports); without them every file is
// missing and every printer-port slot empty.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hh"

namespace brimo::testing {

class ScriptedDisplay : public platform::Display {
 public:
  ScriptedDisplay(uint8_t columns = 80, uint8_t rows = 25, uint8_t mode = 3);

  void console_write(uint8_t ch) override { console_output.push_back(char(ch)); }
  uint8_t video_mode() override { return mode; }
  void set_border(uint8_t colour) override { border = colour; }
  void set_bright_background(bool bright) override { bright_background = bright; }
  void set_cursor_shape(uint8_t start, uint8_t end) override {
    cursor_start = start;
    cursor_end = end;
  }
  uint8_t columns() override { return columns_; }
  uint8_t last_row() override { return last_row_; }
  platform::Cell* cells() override { return grid.data(); }
  // What the user sees is the grid as it was at the last update.
  void update() override { shown = grid; }
  // Always due: every call shows the cells.
  void update_if_due() override { update(); }
  void enter_full_screen() override { ++full_screen_entries; }
  void leave_full_screen() override { ++full_screen_exits; }
  bool size_changed() override { return new_columns_ != columns_ || new_last_row_ != last_row_; }
  void take_new_size() override;

  // The display takes another size (as a terminal window resized does); the
  // program sees it when it next looks.
  void resize(uint8_t columns, uint8_t rows) {
    new_columns_ = columns;
    new_last_row_ = uint8_t(rows - 1);
  }

  // Test access.
  const platform::Cell& at(int row, int col) const { return grid[row * columns_ + col]; }
  std::string text(int row, int col, int count) const;  // the characters of a run of cells
  std::string row_text(int row) const { return text(row, 0, columns_); }
  // The characters of a run of cells as the last update showed them.
  std::string shown_text(int row, int col, int count) const;
  // Makes the platform report 0 as the last row's number (some BIOSes do).
  void report_no_last_row() { last_row_ = new_last_row_ = 0; }

  uint8_t mode;
  std::string console_output;
  int border = -1;
  int bright_background = -1;
  int cursor_start = -1, cursor_end = -1;
  int full_screen_entries = 0, full_screen_exits = 0;
  std::vector<platform::Cell> grid;
  std::vector<platform::Cell> shown;

 private:
  uint8_t columns_;
  uint8_t last_row_;
  uint8_t new_columns_;
  uint8_t new_last_row_;
};

// Thrown by ScriptedKeyboard when the program waits for a key after the
// script has run out: it ends a scenario test at its last key.
struct ScriptEnd {};

class ScriptedKeyboard : public platform::Keyboard {
 public:
  struct Key {
    platform::RawKey raw;
    bool shift = false;
    // A pause, not a key: its length, and once it heads the queue its end.
    std::optional<std::chrono::nanoseconds> pause;
    std::optional<std::chrono::nanoseconds> until;
    // A character that may be this Alt key instead (alt_key).
    uint8_t alt_scan = 0;
  };

  // Queues one key by its KeyCode (0x00cc, 0x01ss, 0x02ss; Backspace 0x0108).
  ScriptedKeyboard& key(uint16_t code);
  // Queues each byte of the text as a typed character.
  ScriptedKeyboard& type(std::string_view text);
  // The keys queued after this come only once `time` has passed on the
  // clock (counted from when the keys before it have been read).
  ScriptedKeyboard& pause(std::chrono::nanoseconds time);
  // Queues a character that the keyboard says may be an Alt key instead
  // (code 0x01ss).
  ScriptedKeyboard& maybe_alt(uint8_t ch, uint16_t alt_code);

  bool key_waiting() override;
  void wait_for_key() override;
  // A pause at the head of the queue lets time pass on the clock up to its
  // end or the timeout; with nothing queued this is wait_for_key.
  bool wait_for_key_for(std::chrono::nanoseconds timeout) override;
  platform::RawKey read_key() override;
  bool shift_held() override { return last_shift_; }
  platform::RawKey alt_key() override { return {0, last_alt_scan_}; }

  size_t pending() const { return keys_.size(); }
  // The time a scripted session has let pass: what timed waits and pauses
  // waited, and what others (the simulated PC's pacing) add. A pause is
  // over when it reaches the pause's end.
  std::chrono::nanoseconds now{0};
  // Called with the time each timed wait lets pass, after `now` has moved.
  std::function<void(std::chrono::nanoseconds)> on_time_passed;
  int timed_waits = 0;
  // Called each time the program blocks for a key, before the next key is
  // taken (tests look at the screen there).
  std::function<void()> on_wait;
  // Called at each look for a key (windows that poll between transfers).
  std::function<void()> on_poll;
  // Whether the display changed size, which also ends a wait.
  std::function<bool()> display_changed;
  int waits = 0;
  int polls = 0;

 private:
  // Drops pauses at the head that are over; true when a key heads the queue.
  bool key_ready();

  std::deque<Key> keys_;
  bool last_shift_ = false;
  uint8_t last_alt_scan_ = 0;
};

class ScriptedSystem : public platform::System {
 public:
  platform::DosVersion dos_version() override { return version; }
  uint16_t code_page() override { return page; }
  platform::DosVersion version{6, 22};
  uint16_t page = 437;
};

class ScriptedHost : public platform::Host {
 public:
  explicit ScriptedHost(uint8_t columns = 80, uint8_t rows = 25, uint8_t mode = 3);
  platform::Display& display() override { return screen; }
  platform::Keyboard& keyboard() override { return keys; }
  platform::System& system() override { return sys; }
  platform::DosFiles& files() override { return *file_services; }
  platform::PrinterPorts& printer_ports() override { return *link_ports; }
  std::string link_notice() override { return "scripted test host"; }
  platform::SettingsStore& settings() override {
    return settings_store ? *settings_store : Host::settings();
  }
  platform::ModuleBoard* module_board() override { return board; }
  platform::Background* background() override { return background_work; }

  ScriptedDisplay screen;
  ScriptedKeyboard keys;
  ScriptedSystem sys;
  std::unique_ptr<platform::DosFiles> file_services;
  std::unique_ptr<platform::PrinterPorts> link_ports;
  // Where the settings go; none by default.
  platform::SettingsStore* settings_store = nullptr;
  // None unless a test puts a simulated board there.
  platform::ModuleBoard* board = nullptr;
  platform::Background* background_work = nullptr;
};

}  // namespace brimo::testing
