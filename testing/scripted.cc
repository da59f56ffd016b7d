#include "testing/scripted.hh"

#include <algorithm>

#include "testing/null_devices.hh"

namespace brimo::testing {

ScriptedDisplay::ScriptedDisplay(uint8_t columns, uint8_t rows, uint8_t mode)
    : mode(mode),
      grid(size_t(columns) * rows, platform::Cell{'.', 0x07}),
      columns_(columns),
      last_row_(uint8_t(rows - 1)),
      new_columns_(columns),
      new_last_row_(uint8_t(rows - 1)) {}

void ScriptedDisplay::take_new_size() {
  columns_ = new_columns_;
  last_row_ = new_last_row_;
  grid.assign(size_t(columns_) * (last_row_ + 1), platform::Cell{'.', 0x07});
}

std::string ScriptedDisplay::text(int row, int col, int count) const {
  std::string out;
  for (int i = 0; i < count; ++i) out.push_back(char(at(row, col + i).ch));
  return out;
}

std::string ScriptedDisplay::shown_text(int row, int col, int count) const {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const size_t at = size_t(row) * columns_ + size_t(col + i);
    out.push_back(at < shown.size() ? char(shown[at].ch) : ' ');
  }
  return out;
}

ScriptedKeyboard& ScriptedKeyboard::key(uint16_t code) {
  Key k;
  uint8_t low = code & 0xFF;
  switch (code >> 8) {
    case 0:
      k.raw = {low, 0};
      break;
    case 1:
    case 2:
      k.shift = (code >> 8) == 2;
      // Backspace delivers the character 8; every other extended key only its scan code.
      k.raw = low == 0x08 ? platform::RawKey{0x08, 0x0E} : platform::RawKey{0, low};
      break;
  }
  keys_.push_back(k);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::type(std::string_view text) {
  for (char c : text) {
    Key k;
    k.raw = platform::RawKey{uint8_t(c), 0};
    keys_.push_back(k);
  }
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::maybe_alt(uint8_t ch, uint16_t alt_code) {
  Key k;
  k.raw = platform::RawKey{ch, 0};
  k.alt_scan = uint8_t(alt_code & 0xFF);
  keys_.push_back(k);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::pause(std::chrono::nanoseconds time) {
  Key k;
  k.pause = time;
  keys_.push_back(k);
  return *this;
}

bool ScriptedKeyboard::key_ready() {
  while (!keys_.empty() && keys_.front().pause) {
    Key& head = keys_.front();
    if (!head.until) head.until = now + *head.pause;
    if (now < *head.until) return false;
    keys_.pop_front();
  }
  return !keys_.empty();
}

bool ScriptedKeyboard::key_waiting() {
  ++polls;
  if (on_poll) on_poll();
  return key_ready();
}

void ScriptedKeyboard::wait_for_key() {
  ++waits;
  if (on_wait) on_wait();
  if (key_ready()) return;
  if (keys_.empty()) {
    if (display_changed && display_changed()) return;
    throw ScriptEnd{};
  }
  // A pause with no one to time it: it is over at once.
  now = *keys_.front().until;
  keys_.pop_front();
}

bool ScriptedKeyboard::wait_for_key_for(std::chrono::nanoseconds timeout) {
  if (key_ready()) return true;
  if (keys_.empty()) {
    wait_for_key();
    return key_ready();
  }
  if (display_changed && display_changed()) return false;
  ++timed_waits;
  const std::chrono::nanoseconds step = std::min(timeout, *keys_.front().until - now);
  now += step;
  if (on_time_passed) on_time_passed(step);
  return key_ready();
}

platform::RawKey ScriptedKeyboard::read_key() {
  if (!key_ready()) throw ScriptEnd{};
  Key k = keys_.front();
  keys_.pop_front();
  last_shift_ = k.shift;
  last_alt_scan_ = k.alt_scan;
  return k.raw;
}

ScriptedHost::ScriptedHost(uint8_t columns, uint8_t rows, uint8_t mode)
    : screen(columns, rows, mode),
      file_services(std::make_unique<NoFiles>()),
      link_ports(std::make_unique<NoPorts>()) {
  keys.display_changed = [this] { return screen.size_changed(); };
}

}  // namespace brimo::testing
