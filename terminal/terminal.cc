#include "terminal/terminal.hh"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "terminal/cp437.hh"
#include "terminal/signals.hh"
#include "terminal/terminal_signals.hh"

namespace brimo::terminal {

namespace {

constexpr auto kLookInterval = std::chrono::milliseconds(20);

// The editor's text in the colour set: the commonest colours on screen, and
// those of most changes, so the terminal is asked to make them its defaults.
constexpr uint8_t kEditTextAttr = 0x13;
// How long the terminal may take to answer that; a local one needs a
// millisecond or two.
constexpr int kAnswerWaitMs = 250;

const char* term_name(const TerminalConfig& config) {
  if (config.term) return config.term;
  return std::getenv("TERM");
}

void write_all(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    bytes += w;
    n -= size_t(w);
  }
}

size_t utf8_encode(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = char(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = char(0xC0 | (cp >> 6));
    out[1] = char(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = char(0xE0 | (cp >> 12));
  out[1] = char(0x80 | ((cp >> 6) & 0x3F));
  out[2] = char(0x80 | (cp & 0x3F));
  return 3;
}

}  // namespace

Terminal::Terminal(TerminalConfig config)
    : config_(std::move(config)),
      charset_(terminal_charset(config_.codeset)),
      decoder_(charset_.input) {
  winsize ws{};
  if (ioctl(config_.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    real_columns_ = ws.ws_col;
    real_rows_ = ws.ws_row;
  }
  columns_ = uint8_t(std::min(real_columns_, 255));
  rows_ = uint8_t(std::min(real_rows_, 255));
  // The grid keeps this size to the end; storage for the largest is reserved
  // at once.
  grid_.reserve(platform::kMaxCells);
  grid_.assign(size_t(columns_) * rows_, platform::Cell{});
}

Terminal::~Terminal() {
  // A program that ends without restore_video still leaves a usable terminal.
  if (full_screen_) leave_full_screen();
}

std::string Terminal::full_screen_problem() const {
  return terminal_problem(config_.in_fd, config_.out_fd, term_name(config_), real_columns_,
                          real_rows_);
}

void Terminal::console_write(uint8_t ch) {
  // Outside full-screen mode CR and LF are line controls; every other byte is
  // a glyph, so no text ever reaches the terminal as a control.
  char buf[4];
  size_t n = 1;
  if (ch == '\r' || ch == '\n' || (ch >= 0x20 && ch < 0x7F)) {
    buf[0] = char(ch);
  } else if (charset_.utf8) {
    n = utf8_encode(cp437_glyph(ch), buf);
  } else {
    buf[0] = cp437_ascii(ch);
  }
  write_all(config_.out_fd, buf, n);
}

uint8_t Terminal::video_mode() {
  // A terminal without colours is the monochrome adapter.
  return full_screen_ && screen_.depth() == ColourDepth::Mono ? 7 : 3;
}

void Terminal::set_cursor_shape(uint8_t start, uint8_t) {
  screen_.set_cursor_visible((start & 0x20) == 0);
}

void Terminal::enter_full_screen() {
  if (full_screen_) return;
  termios modes{};
  bool have_modes = tcgetattr(config_.out_fd, &modes) == 0;
  if (!screen_.start(config_.in_fd, config_.out_fd, term_name(config_), charset_.utf8)) return;
  full_screen_ = true;
  // The size is the terminal's own, whatever LINES and COLUMNS the
  // environment may hold for ncurses.
  winsize ws{};
  if (ioctl(config_.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    real_columns_ = ws.ws_col;
    real_rows_ = ws.ws_row;
    screen_.resize(real_columns_, real_rows_);
  }
  if (have_modes) arm_terminal_restore(config_.out_fd, screen_.restore_bytes(), modes);
  if (screen_.adopt_default_colours(kEditTextAttr, kAnswerWaitMs) && have_modes)
    arm_terminal_restore(config_.out_fd, screen_.restore_bytes(), modes);
  // Keys typed while the terminal answered are the first keys.
  decoder_.push(screen_.typed(), std::min(screen_.typed_size(), decoder_.room()));
  take_resize();
  last_look_ = Clock::now();
}

void Terminal::leave_full_screen() {
  if (!full_screen_) return;
  // The alternate screen holds the program's frames; leaving it shows the
  // terminal as it was, so the restored grid itself is never drawn.
  disarm_terminal_restore();
  screen_.stop();
  full_screen_ = false;
}

void Terminal::follow_resize() {
  if (!take_resize() || !full_screen_) return;
  winsize ws{};
  if (ioctl(config_.out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  real_columns_ = ws.ws_col;
  real_rows_ = ws.ws_row;
  screen_.resize(real_columns_, real_rows_);
}

void Terminal::refresh() {
  if (!full_screen_) return;
  follow_resize();
  screen_.show(grid_.data(), columns_, rows_);
  last_look_ = Clock::now();
}

void Terminal::refresh_if_due() {
  if (!full_screen_) return;
  if (Clock::now() - last_look_ < kLookInterval) return;
  refresh();
}

void Terminal::read_input(int timeout_ms) {
  pollfd fds[2] = {{config_.in_fd, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
  int n = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
  if (n <= 0) return;
  if (fds[1].fd >= 0 && (fds[1].revents & POLLIN)) drain_signal_wake();
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  uint8_t buf[256];
  size_t room = std::min(decoder_.room(), sizeof buf);
  if (room == 0) return;
  ssize_t got = ::read(config_.in_fd, buf, room);
  if (got > 0) {
    decoder_.push(buf, size_t(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal is gone: the same as being hung up.
    throw platform::SignalExit{SIGHUP};
  }
}

bool Terminal::take_key() {
  if (pending_) return true;
  // A partial sequence is taken as it stands after the Esc wait, or at once
  // when it fills the decoder (an unterminated string from the terminal).
  bool force = (partial_since_ && Clock::now() - *partial_since_ >=
                                      std::chrono::milliseconds(KeyDecoder::kEscapeWaitMs)) ||
               decoder_.room() == 0;
  DecodedKey key;
  switch (decoder_.next(key, force)) {
    case KeyDecoder::Result::Key:
      pending_ = key;
      partial_since_.reset();
      return true;
    case KeyDecoder::Result::Partial:
      if (!partial_since_) partial_since_ = Clock::now();
      return false;
    case KeyDecoder::Result::Empty:
      partial_since_.reset();
      return false;
  }
  return false;
}

bool Terminal::key_waiting() {
  check_pending_signal();
  refresh_if_due();
  if (take_key()) return true;
  read_input(0);
  return take_key();
}

void Terminal::wait_for_key() {
  wait_until(std::nullopt);
}

bool Terminal::wait_for_key_for(std::chrono::nanoseconds timeout) {
  return wait_until(Clock::now() + timeout);
}

bool Terminal::wait_until(std::optional<Clock::time_point> deadline) {
  using std::chrono::milliseconds;
  for (;;) {
    check_pending_signal();
    if (take_key()) return true;
    refresh();
    int timeout = -1;
    if (partial_since_) {
      auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - *partial_since_);
      timeout = std::max(0, KeyDecoder::kEscapeWaitMs - int(waited.count()));
    }
    if (deadline) {
      const Clock::time_point now = Clock::now();
      if (now >= *deadline) return false;
      // Rounded up: the wait ends at the deadline or after it, never early.
      const auto left = std::chrono::ceil<milliseconds>(*deadline - now).count();
      const int until_deadline = int(std::min<decltype(left)>(left, 1 << 30));
      timeout = timeout < 0 ? until_deadline : std::min(timeout, until_deadline);
    }
    read_input(timeout);
  }
}

platform::RawKey Terminal::read_key() {
  if (!pending_ && !take_key()) return platform::RawKey{};
  DecodedKey key = *pending_;
  pending_.reset();
  last_shift_ = key.shift;
  return key.raw;
}

}  // namespace brimo::terminal
