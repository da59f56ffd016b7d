// A plain ANSI terminal: repaints the whole grid before every key wait.
#include "platform/real_machine.hh"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "platform/null_devices.hh"
#include "platform/posix_dos_files.hh"

namespace brimo::platform {

namespace {

class PlainTerminal : public Display, public Keyboard, public System {
 public:
  PlainTerminal() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
      columns_ = uint8_t(std::min<int>(ws.ws_col, 255));
      rows_ = uint8_t(std::min<int>(ws.ws_row, 255));
    }
    grid_.assign(size_t(columns_) * rows_, Cell{});
  }

  void console_write(uint8_t ch) override { (void)!::write(STDOUT_FILENO, &ch, 1); }
  uint8_t video_mode() override { return 3; }
  void set_border(uint8_t) override {}
  void set_bright_background(bool) override {}
  void set_cursor_shape(uint8_t, uint8_t) override {}
  uint8_t columns() override { return columns_; }
  uint8_t last_row() override { return uint8_t(rows_ - 1); }
  Cell* cells() override { return grid_.data(); }
  void enter_full_screen() override {
    tcgetattr(STDIN_FILENO, &saved_);
    termios raw = saved_;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    out("\x1b[?1049h\x1b[?25l");
  }
  void leave_full_screen() override {
    out("\x1b[0m\x1b[?25h\x1b[?1049l");
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }

  bool key_waiting() override {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }
  void wait_for_key() override {
    repaint();
    pollfd p{STDIN_FILENO, POLLIN, 0};
    ::poll(&p, 1, -1);
  }
  RawKey read_key() override {
    uint8_t b = 0;
    if (::read(STDIN_FILENO, &b, 1) != 1) return {0x1B, 0x01};
    if (b == 0x7F) return {0x08, 0x0E};
    return {b, 0};
  }
  bool shift_held() override { return false; }

  DosVersion dos_version() override { return {6, 22}; }
  uint16_t code_page() override { return 437; }

 private:
  void out(const std::string& s) { (void)!::write(STDOUT_FILENO, s.data(), s.size()); }
  void repaint() {
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::string frame = "\x1b[H";
    for (int r = 0; r < rows_; ++r) {
      frame += "\x1b[" + std::to_string(r + 1) + ";1H";
      for (int c = 0; c < columns_; ++c) {
        Cell cell = grid_[r * columns_ + c];
        int fg = cell.attr & 15, bg = (cell.attr >> 4) & 15;
        frame += "\x1b[0;" + std::to_string((fg > 7 ? 90 : 30) + ansi[fg & 7]) + ";" +
                 std::to_string((bg > 7 ? 100 : 40) + ansi[bg & 7]) + "m";
        frame.push_back(cell.ch >= 32 && cell.ch < 127 ? char(cell.ch) : ' ');
      }
    }
    out(frame);
  }

  uint8_t columns_ = 80, rows_ = 25;
  std::vector<Cell> grid_;
  termios saved_{};
};

class PlainMachine : public Machine {
 public:
  Display& display() override { return terminal_; }
  Keyboard& keyboard() override { return terminal_; }
  System& system() override { return terminal_; }
  DosFiles& files() override { return files_; }
  Bus& bus() override { return bus_; }
  std::string link_notice() override { return "no module link"; }
  std::string full_screen_problem() override {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "brimo: needs a terminal";
    return {};
  }

 private:
  PlainTerminal terminal_;
  PosixDosFiles files_;
  NoBus bus_;
};

}  // namespace

std::unique_ptr<Machine> make_real_machine() { return std::make_unique<PlainMachine>(); }

}  // namespace brimo::platform
