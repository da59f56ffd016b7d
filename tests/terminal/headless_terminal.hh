#pragma once
// A terminal without a window for tests: the renderer writes into a file,
// and libvterm plays the bytes back into a screen of cells to look at.
#include <sys/mman.h>
#include <unistd.h>
#include <vterm.h>

#include <clocale>
#include <string>

#include "platform/terminal_screen.hh"

namespace brimo::platform {

class HeadlessTerminal {
 public:
  HeadlessTerminal(const char* term, int columns, int rows, bool utf8 = true) {
    std::setlocale(LC_CTYPE, utf8 ? "C.UTF-8" : "C");
    out_fd_ = memfd_create("terminal-output", 0);
    if (pipe(in_fds_) != 0) in_fds_[0] = in_fds_[1] = -1;
    started_ = renderer.start(in_fds_[0], out_fd_, term, utf8);
    renderer.resize(columns, rows);
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    vts_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(vts_, 1);
  }
  ~HeadlessTerminal() {
    renderer.stop();
    vterm_free(vt_);
    close(out_fd_);
    close(in_fds_[0]);
    close(in_fds_[1]);
    std::setlocale(LC_CTYPE, "C");
  }

  bool started() const { return started_; }

  // Shows the grid and plays what went out into the emulator; returns the
  // number of bytes written for it.
  size_t show(const Cell* grid, int columns, int rows) {
    renderer.show(grid, columns, rows);
    return play();
  }
  // Plays new output into the emulator; returns its size.
  size_t play() {
    char buf[65536];
    size_t total = 0;
    for (;;) {
      ssize_t n = pread(out_fd_, buf, sizeof buf, off_t(offset_));
      if (n <= 0) break;
      offset_ += size_t(n);
      total += size_t(n);
      last_output_.assign(buf, size_t(n));
      vterm_input_write(vt_, buf, size_t(n));
    }
    return total;
  }
  // Everything written since the start.
  std::string output() const {
    std::string all(offset_, '\0');
    if (offset_ > 0) (void)!pread(out_fd_, all.data(), offset_, 0);
    return all;
  }
  const std::string& last_output() const { return last_output_; }
  void resize_emulator(int columns, int rows) { vterm_set_size(vt_, rows, columns); }

  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(vts_, VTermPos{row, col}, &c);
    return c;
  }
  // The character of a cell; an erased cell reads as a space.
  char32_t glyph(int row, int col) const {
    uint32_t ch = cell(row, col).chars[0];
    return ch == 0 ? U' ' : char32_t(ch);
  }

  TerminalScreen renderer;

 private:
  int out_fd_ = -1;
  int in_fds_[2] = {-1, -1};
  bool started_ = false;
  size_t offset_ = 0;
  std::string last_output_;
  VTerm* vt_ = nullptr;
  VTermScreen* vts_ = nullptr;
};

}  // namespace brimo::platform
