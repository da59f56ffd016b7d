#pragma once
// A terminal without a window for tests: the renderer writes into a file,
// and libvterm plays the bytes back into a screen of cells to look at. What
// the emulator answers is taken and dropped.
#include <sys/mman.h>
#include <unistd.h>
#include <vterm.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terminal/cp437.hh"
#include "terminal/terminal_colours.hh"
#include "terminal/terminal_screen.hh"

namespace brimo::terminal {

class HeadlessTerminal {
 public:
  HeadlessTerminal(const char* term, int columns, int rows, bool utf8 = true)
      : columns_(columns), rows_(rows) {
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
    vterm_state_get_default_colors(vterm_obtain_state(vt_), &default_fg_, &default_bg_);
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
    last_output_.clear();
    for (;;) {
      ssize_t n = pread(out_fd_, buf, sizeof buf, off_t(offset_));
      if (n <= 0) break;
      offset_ += size_t(n);
      total += size_t(n);
      last_output_.append(buf, size_t(n));
      std::string played = as_terminals_do(buf, size_t(n));
      vterm_input_write(vt_, played.data(), played.size());
    }
    answers_.clear();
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
  void resize_emulator(int columns, int rows) {
    vterm_set_size(vt_, rows, columns);
    columns_ = columns;
    rows_ = rows;
    top_ = 0;
    bottom_ = rows - 1;
  }
  // The terminal takes a new size: the emulator and the renderer.
  void resize(int columns, int rows) {
    resize_emulator(columns, rows);
    renderer.resize(columns, rows);
  }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Whether something set the terminal's default colours.
  bool default_colours_changed() const { return osc_colours_; }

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
  // The colours a cell shows, as 0xRRGGBB: palette indexes as xterm shows
  // them (libvterm's own cube differs), reverse video swapped, the default
  // colours as the emulator has them.
  uint32_t shown_fg(int row, int col) const {
    VTermScreenCell c = cell(row, col);
    return c.attrs.reverse ? shown(c.bg, default_bg_) : shown(c.fg, default_fg_);
  }
  uint32_t shown_bg(int row, int col) const {
    VTermScreenCell c = cell(row, col);
    return c.attrs.reverse ? shown(c.fg, default_fg_) : shown(c.bg, default_bg_);
  }

  TerminalScreen renderer;

 private:
  // Where libvterm (0.1.4) differs from xterm and tmux, the bytes are played
  // as those terminals take them:
  // - it leaves the cursor as if past the last column when a repeat (REP)
  //   ends just before it, so the next character would wrap: the repeats
  //   are played as the characters they stand for;
  // - it moves the cursor up and down (CUU, CUD) past the scroll region's
  //   margins, where they stop it: down at the bottom margin from on or
  //   above it, up at the top margin from on or below it.
  std::string as_terminals_do(const char* bytes, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
      char b = bytes[i];
      uint8_t u = uint8_t(b);
      switch (parse_) {
        case Parse::Ground:
          if (u == 0x1B) {
            parse_ = Parse::Escape;
            sequence_.assign(1, b);
            continue;
          }
          if (u >= 0x20 && u != 0x7F) {
            if (u < 0x80 || (u & 0xC0) == 0xC0) last_.clear();
            last_.push_back(b);
          }
          out.push_back(b);
          continue;
        case Parse::Escape:
          sequence_.push_back(b);
          if (b == '[') {
            parse_ = Parse::Csi;
          } else if (b == ']' || b == 'P' || b == '_' || b == '^') {
            parse_ = Parse::String;
          } else if (u >= 0x20 && u <= 0x2F) {
            parse_ = Parse::Intermediate;
          } else {
            out += sequence_;
            parse_ = Parse::Ground;
          }
          continue;
        case Parse::Intermediate:
          sequence_.push_back(b);
          if (u >= 0x30) {
            out += sequence_;
            parse_ = Parse::Ground;
          }
          continue;
        case Parse::String:
          sequence_.push_back(b);
          if (u == 0x07 || (b == '\\' && sequence_[sequence_.size() - 2] == '\x1b')) {
            out += sequence_;
            parse_ = Parse::Ground;
          }
          continue;
        case Parse::Csi:
          sequence_.push_back(b);
          if (u < 0x40 || u > 0x7E) continue;
          parse_ = Parse::Ground;
          const bool plain = sequence_.find_first_not_of("0123456789;", 2) == sequence_.size() - 1;
          if (plain && b == 'b') {
            int count = sequence_.size() > 3 ? std::atoi(sequence_.c_str() + 2) : 1;
            for (int k = 0; k < count; ++k) out += last_;
          } else if (plain && (b == 'A' || b == 'B')) {
            // Where the cursor is: the bytes before it played first.
            vterm_input_write(vt_, out.data(), out.size());
            out.clear();
            VTermPos pos;
            vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
            int count = std::max(1, std::atoi(sequence_.c_str() + 2));
            if (b == 'B') {
              int limit = pos.row <= bottom_ ? bottom_ : rows_ - 1;
              count = std::min(count, limit - pos.row);
            } else {
              int limit = pos.row >= top_ ? top_ : 0;
              count = std::min(count, pos.row - limit);
            }
            if (count > 0) out += "\x1b[" + std::to_string(count) + b;
          } else {
            if (plain && b == 'r') {
              // The scroll region, as libvterm takes it too.
              int t = std::max(1, std::atoi(sequence_.c_str() + 2));
              size_t semi = sequence_.find(';');
              int bot = semi == std::string::npos ? 0 : std::atoi(sequence_.c_str() + semi + 1);
              if (bot <= 0 || bot > rows_) bot = rows_;
              if (t < bot) {
                top_ = t - 1;
                bottom_ = bot - 1;
              }
            }
            out += sequence_;
          }
          continue;
      }
    }
    return out;
  }
  enum class Parse { Ground, Escape, Intermediate, String, Csi } parse_ = Parse::Ground;
  std::string sequence_, last_;

  static uint32_t rgb(const VTermColor& c) {
    return uint32_t(c.rgb.red) << 16 | uint32_t(c.rgb.green) << 8 | c.rgb.blue;
  }
  static uint32_t shown(VTermColor c, const VTermColor& fallback) {
    if ((c.type & VTERM_COLOR_DEFAULT_MASK) != 0) return rgb(fallback);
    if (VTERM_COLOR_IS_INDEXED(&c)) return xterm256_rgb(c.indexed.idx);
    return rgb(c);
  }
  static void answer(const char* bytes, size_t length, void* user) {
    static_cast<HeadlessTerminal*>(user)->answers_.append(bytes, length);
  }
  static int on_osc(const char* command, size_t length, void* user) {
    std::string s(command, length);
    if (s.size() >= 2 && s[0] == '1' && (s[1] == '0' || s[1] == '1'))
      static_cast<HeadlessTerminal*>(user)->osc_colours_ = true;
    return 0;
  }

  VTermParserCallbacks fallbacks_{};
  VTermColor default_fg_{}, default_bg_{};
  int out_fd_ = -1;
  int in_fds_[2] = {-1, -1};
  int columns_, rows_;
  // The scroll region, as the bytes set it.
  int top_ = 0, bottom_ = rows_ - 1;
  bool started_ = false;
  bool osc_colours_ = false;
  size_t offset_ = 0;
  std::string last_output_;
  std::string answers_;
  VTerm* vt_ = nullptr;
  VTermScreen* vts_ = nullptr;
};

}  // namespace brimo::terminal
