#pragma once
// A terminal without a window for tests: the renderer writes into a file,
// and libvterm plays the bytes back into a screen of cells to look at. It
// answers what the terminal is asked (device attributes; with colour answers
// also its default colours, which it lets be set and reset, as xterm does)
// into the renderer's input.
#include <sys/mman.h>
#include <unistd.h>
#include <vterm.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <thread>

#include "terminal/terminal_colours.hh"
#include "terminal/terminal_default_colours.hh"
#include "terminal/terminal_screen.hh"

namespace brimo::terminal {

class HeadlessTerminal {
 public:
  HeadlessTerminal(const char* term, int columns, int rows, bool utf8 = true,
                   bool colour_answers = false)
      : colour_answers_(colour_answers) {
    std::setlocale(LC_CTYPE, utf8 ? "C.UTF-8" : "C");
    out_fd_ = memfd_create("terminal-output", 0);
    if (pipe(in_fds_) != 0) in_fds_[0] = in_fds_[1] = -1;
    started_ = renderer.start(in_fds_[0], out_fd_, term, utf8);
    renderer.resize(columns, rows);
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    vts_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(vts_, 1);
    vterm_output_set_callback(vt_, &HeadlessTerminal::answer, this);
    fallbacks_.osc = &HeadlessTerminal::on_osc;
    vterm_screen_set_unrecognised_fallbacks(vts_, &fallbacks_, this);
    vterm_state_get_default_colors(vterm_obtain_state(vt_), &initial_fg_, &initial_bg_);
    default_fg_ = initial_fg_;
    default_bg_ = initial_bg_;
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
  size_t show(const platform::Cell* grid, int columns, int rows) {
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
  // Plays bytes as if the renderer had written them (what a crash sends).
  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // The renderer asks for attr in the default colours and waits for the
  // answers, which come as the output is played meanwhile.
  bool adopt_default_colours(uint8_t attr) {
    std::atomic<bool> done{false};
    std::thread player([&] {
      while (!done) {
        play();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    bool adopted = renderer.adopt_default_colours(attr, 2000);
    done = true;
    player.join();
    play();
    return adopted;
  }

  // The colours a cell shows, as 0xRRGGBB: palette indexes as xterm shows
  // them (libvterm's own cube differs), the default colours as they are now.
  uint32_t shown_fg(int row, int col) const { return shown(cell(row, col).fg, default_fg_); }
  uint32_t shown_bg(int row, int col) const { return shown(cell(row, col).bg, default_bg_); }
  // Whether the default colours are those the terminal started with.
  bool default_colours_initial() const {
    return rgb(default_fg_) == rgb(initial_fg_) && rgb(default_bg_) == rgb(initial_bg_);
  }
  uint32_t default_fg() const { return rgb(default_fg_); }
  uint32_t default_bg() const { return rgb(default_bg_); }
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
  static uint32_t rgb(const VTermColor& c) {
    return uint32_t(c.rgb.red) << 16 | uint32_t(c.rgb.green) << 8 | c.rgb.blue;
  }
  uint32_t shown(VTermColor c, const VTermColor& current_default) const {
    if ((c.type & VTERM_COLOR_DEFAULT_MASK) != 0) return rgb(current_default);
    if (VTERM_COLOR_IS_INDEXED(&c)) return xterm256_rgb(c.indexed.idx);
    return rgb(c);
  }
  void reply(const std::string& bytes) { (void)!::write(in_fds_[1], bytes.data(), bytes.size()); }
  static void answer(const char* bytes, size_t length, void* user) {
    static_cast<HeadlessTerminal*>(user)->reply(std::string(bytes, length));
  }
  static int on_osc(const char* command, size_t length, void* user) {
    auto* self = static_cast<HeadlessTerminal*>(user);
    if (!self->colour_answers_) return 0;
    std::string s(command, length);
    VTermState* state = vterm_obtain_state(self->vt_);
    if (s == "110" || s == "111") {
      (s == "110" ? self->default_fg_ : self->default_bg_) =
          s == "110" ? self->initial_fg_ : self->initial_bg_;
    } else if (s.size() > 3 && s[0] == '1' && (s[1] == '0' || s[1] == '1') && s[2] == ';') {
      VTermColor& colour = s[1] == '0' ? self->default_fg_ : self->default_bg_;
      if (s.substr(3) == "?") {
        char buf[64];
        std::snprintf(buf, sizeof buf, "\x1b]%s;rgb:%04x/%04x/%04x\x1b\\", s.substr(0, 2).c_str(),
                      colour.rgb.red * 257u, colour.rgb.green * 257u, colour.rgb.blue * 257u);
        self->reply(buf);
        return 1;
      }
      uint16_t r, g, b;
      if (!parse_reported_colour(s.data() + 3, s.size() - 3, r, g, b)) return 1;
      vterm_color_rgb(&colour, uint8_t(r >> 8), uint8_t(g >> 8), uint8_t(b >> 8));
    } else {
      return 0;
    }
    vterm_state_set_default_colors(state, &self->default_fg_, &self->default_bg_);
    return 1;
  }

  bool colour_answers_;
  VTermParserCallbacks fallbacks_{};
  VTermColor initial_fg_{}, initial_bg_{}, default_fg_{}, default_bg_{};
  int out_fd_ = -1;
  int in_fds_[2] = {-1, -1};
  bool started_ = false;
  size_t offset_ = 0;
  std::string last_output_;
  VTerm* vt_ = nullptr;
  VTermScreen* vts_ = nullptr;
};

}  // namespace brimo::terminal
