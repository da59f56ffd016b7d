#include "terminal/terminal.hh"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "posix/write_all.hh"
#include "terminal/cp437.hh"
#include "terminal/process_limits.hh"
#include "terminal/signals.hh"
#include "terminal/terminal_signals.hh"

namespace brimo::terminal {

namespace {

constexpr auto kLookInterval = std::chrono::milliseconds(20);
// Console output kept for showing again at most (the banner is a few lines).
constexpr size_t kConsoleRecordRoom = 4096;

const char* term_name(const TerminalConfig& config) {
  if (config.term) return config.term;
  return std::getenv("TERM");
}

}  // namespace

bool under_multiplexer(const char* term) {
  for (const char* var : {"TMUX", "STY"}) {
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  const std::string_view name = term ? term : "";
  return name.starts_with("tmux") || name.starts_with("screen");
}

Terminal::Terminal(TerminalConfig config)
    : config_(std::move(config)),
      charset_(terminal_charset(config_.codeset)),
      input_(charset_.input, config_.multiplexed) {
  winsize ws{};
  if (ioctl(config_.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    real_columns_ = ws.ws_col;
    real_rows_ = ws.ws_row;
  }
  columns_ = uint8_t(std::min(real_columns_, 255));
  rows_ = uint8_t(std::min(real_rows_, 255));
  // Storage for the largest grid is reserved at once; a new size only lays
  // the cells out anew.
  grid_.reserve(platform::kMaxCells);
  grid_.assign(size_t(columns_) * rows_, platform::Cell{});
  screen_.set_pairs(config_.pairs);
}

Terminal::~Terminal() {
  busy_end();
  // A program that ends without restore_video still leaves a usable terminal.
  if (full_screen_) leave_full_screen();
  flush_console();
}

std::string Terminal::full_screen_problem() const {
  // The limits first: reading the terminal's description needs their room.
  if (std::string problem = limits_problem(process_room()); !problem.empty()) return problem;
  return terminal_problem(config_.in_fd, config_.out_fd, term_name(config_), real_columns_,
                          real_rows_);
}

void Terminal::flush_console() {
  if (console_pending_.empty()) return;
  (void)posix::write_all(config_.out_fd, console_pending_.data(), console_pending_.size());
  console_pending_.clear();
}

void Terminal::console_write(uint8_t ch) {
  // Outside full-screen mode CR and LF are line controls; every other byte is
  // a glyph, so no text ever reaches the terminal as a control. Lines go out
  // whole.
  char buf[4];
  size_t n = 1;
  if (ch == '\r' || ch == '\n' || (ch >= 0x20 && ch < 0x7F)) {
    buf[0] = char(ch);
  } else if (charset_.utf8) {
    n = codepage::utf8_encode(cp437_glyph(ch), buf);
  } else {
    buf[0] = cp437_ascii(ch);
  }
  console_pending_.append(buf, n);
  if (!been_full_screen_ && console_record_.size() + n <= kConsoleRecordRoom)
    console_record_.append(buf, n);
  if (ch == '\n') flush_console();
}

uint8_t Terminal::video_mode() {
  // A terminal without colours is the monochrome adapter.
  return full_screen_ && screen_.depth() == ColourDepth::Mono ? 7 : 3;
}

void Terminal::set_cursor_shape(uint8_t start, uint8_t) {
  screen_.set_cursor_visible((start & 0x20) == 0);
}

void Terminal::arm_restore() {
  const termios* modes = screen_.saved_modes();
  if (!modes || armed_restore_ == screen_.restore_bytes()) return;
  armed_restore_ = screen_.restore_bytes();
  arm_terminal_restore(config_.out_fd, armed_restore_, *modes);
}

void Terminal::enter_full_screen() {
  if (full_screen_) return;
  flush_console();
  if (!screen_.start(config_.in_fd, config_.out_fd, term_name(config_), charset_.utf8)) return;
  full_screen_ = true;
  been_full_screen_ = true;
  // The size is the terminal's own, whatever LINES and COLUMNS the
  // environment may hold.
  winsize ws{};
  if (ioctl(config_.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    real_columns_ = ws.ws_col;
    real_rows_ = ws.ws_row;
  }
  screen_.resize(real_columns_, real_rows_);
  armed_restore_.clear();
  arm_restore();
  take_resize();
  last_look_ = Clock::now();
}

void Terminal::leave_full_screen() {
  if (!full_screen_) return;
  // The alternate screen holds the program's frames; leaving it shows the
  // terminal as it was, so the restored grid itself is never drawn. Without
  // one the screen is cleared and the banner written again above the prompt.
  disarm_terminal_restore();
  armed_restore_.clear();
  screen_.stop();
  full_screen_ = false;
  if (!screen_.has_alternate_screen())
    (void)posix::write_all(config_.out_fd, console_record_.data(), console_record_.size());
}

bool Terminal::too_small() const {
  return real_columns_ < kMinColumns || real_rows_ < kMinRows;
}

bool Terminal::size_changed() {
  if (!full_screen_) return false;
  follow_resize();
  return !too_small() &&
         (std::min(real_columns_, 255) != columns_ || std::min(real_rows_, 255) != rows_);
}

void Terminal::take_new_size() {
  follow_resize();
  if (too_small()) return;
  columns_ = uint8_t(std::min(real_columns_, 255));
  rows_ = uint8_t(std::min(real_rows_, 255));
  grid_.assign(size_t(columns_) * rows_, platform::Cell{});
}

void Terminal::follow_resize() {
  if (!take_resize() || !full_screen_) return;
  winsize ws{};
  if (ioctl(config_.out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  real_columns_ = ws.ws_col;
  real_rows_ = ws.ws_row;
  screen_.resize(real_columns_, real_rows_);
  arm_restore();
}

void Terminal::follow_stops() {
  if (!full_screen_) {
    take_continue();
    if (take_stop()) stop_now();
    return;
  }
  bool own = false;
  if (take_stop()) {
    // Stopped by the shell or a user: the terminal is theirs meanwhile.
    disarm_terminal_restore();
    armed_restore_.clear();
    screen_.suspend();
    stop_now();
    own = true;
  }
  if (take_continue() && !own) {
    // Continued after a stop that could not be caught: whatever the
    // terminal was given meanwhile, it is set up again.
    screen_.suspend();
  }
  if (screen_.suspended()) {
    screen_.resume();
    arm_restore();
    // The terminal may have changed size while the program was stopped.
    winsize ws{};
    if (ioctl(config_.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 &&
        (ws.ws_col != real_columns_ || ws.ws_row != real_rows_)) {
      real_columns_ = ws.ws_col;
      real_rows_ = ws.ws_row;
      screen_.resize(real_columns_, real_rows_);
    }
    refresh();
  }
}

void Terminal::refresh() {
  if (!full_screen_) return;
  follow_resize();
  if (too_small()) {
    screen_.show_notice("brimo needs at least " + std::to_string(kMinColumns) + " x " +
                        std::to_string(kMinRows));
  } else {
    screen_.show(grid_.data(), columns_, rows_);
  }
  arm_restore();
  last_look_ = Clock::now();
}

void Terminal::busy_begin() {
  if (!full_screen_ || busy_watch_.joinable()) return;
  busy_ = true;
  busy_watch_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(busy_mutex_);
    if (!busy_over_.wait_for(lock, config_.busy_shows, [this] { return !busy_; })) refresh();
  });
}

void Terminal::busy_end() {
  if (!busy_watch_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(busy_mutex_);
    busy_ = false;
  }
  busy_over_.notify_one();
  busy_watch_.join();
}

void Terminal::refresh_if_due() {
  if (!full_screen_) return;
  follow_stops();
  if (Clock::now() - last_look_ < kLookInterval) return;
  refresh();
}

void Terminal::read_input(int timeout_ms) {
  // While the terminal is too small keys wait in it: only a hangup is seen.
  short events = too_small() && full_screen_ ? 0 : POLLIN;
  pollfd fds[2] = {{config_.in_fd, events, 0}, {signal_wake_fd(), POLLIN, 0}};
  int n = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
  if (n <= 0) return;
  if (fds[1].fd >= 0 && (fds[1].revents & POLLIN)) drain_signal_wake();
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  uint8_t buf[KeyDecoder::kCapacity];
  size_t room = std::min(input_.room(), sizeof buf);
  if (room == 0) return;
  ssize_t got = ::read(config_.in_fd, buf, room);
  if (got > 0) {
    input_.push(buf, size_t(got), Clock::now());
    arm_restore();
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal is gone: the same as being hung up.
    throw platform::SignalExit{SIGHUP};
  }
}

bool Terminal::take_key() {
  if (pending_) return true;
  if (full_screen_ && too_small()) return false;
  // Bytes not read yet may finish a sequence whose wait is over (the
  // program was busy meanwhile): they are read before it is given up.
  if (auto due = input_.deadline(); due && Clock::now() >= *due) read_input(0);
  pending_ = input_.take(Clock::now());
  return pending_.has_value();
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
    follow_stops();
    // A changed size ends the wait as a key does.
    if (take_key() || size_changed()) return true;
    refresh();
    int timeout = -1;
    if (auto due = input_.deadline()) {
      // Rounded up, so that the wait is over when the poll ends.
      timeout =
          int(std::max<int64_t>(0, std::chrono::ceil<milliseconds>(*due - Clock::now()).count()));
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
  const InputKey key = *pending_;
  pending_.reset();
  last_shift_ = key.key.shift;
  last_alt_scan_ = key.alt_scan;
  return key.key.raw;
}

}  // namespace brimo::terminal
