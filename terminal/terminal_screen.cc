#include "terminal/terminal_screen.hh"

#define NCURSES_NOMACROS
#include <ncursesw/curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "terminal/cp437.hh"

namespace brimo::terminal {

namespace {

// Keys that terminals otherwise send alike (Ctrl-Enter and Enter, the forms
// of Backspace) come apart when asked for: xterm's modifyOtherKeys (tmux
// honours it with extended-keys on) and the progressive key protocol's first
// level. Terminals that know neither ignore both.
constexpr const char* kKeyModesOn = "\x1b[>4;1m\x1b[>1u";
constexpr const char* kKeyModesOff = "\x1b[<u\x1b[>4m";

std::string terminfo_string(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || reinterpret_cast<std::intptr_t>(s) == -1) return {};
  return s;
}

}  // namespace

TerminalScreen::~TerminalScreen() {
  stop();
}

bool TerminalScreen::start(int in_fd, int out_fd, const char* term, bool utf8) {
  if (screen_) return true;
  int out_copy = dup(out_fd), in_copy = dup(in_fd);
  out_ = out_copy >= 0 ? fdopen(out_copy, "w") : nullptr;
  in_ = in_copy >= 0 ? fdopen(in_copy, "r") : nullptr;
  if (out_ && in_) screen_ = newterm(term, out_, in_);
  if (!screen_) {
    if (out_)
      fclose(out_);
    else if (out_copy >= 0)
      close(out_copy);
    if (in_)
      fclose(in_);
    else if (in_copy >= 0)
      close(in_copy);
    out_ = in_ = nullptr;
    return false;
  }
  set_term(screen_);
  utf8_ = utf8;
  raw();
  noecho();
  nonl();
  // Keys are read by the key decoder, never by ncurses: no typeahead check may
  // cut a frame short.
  typeahead(-1);
  leaveok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  intrflush(stdscr, FALSE);

  depth_ = ColourDepth::Mono;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 0x1000000)
      depth_ = ColourDepth::Direct;
    else if (COLORS >= 256)
      depth_ = ColourDepth::Palette256;
    else if (COLORS >= 16)
      depth_ = ColourDepth::Sixteen;
    else if (COLORS >= 8)
      depth_ = ColourDepth::Eight;
    // Pairs 1 to 256 hold the colour combinations; a cell's pair number must
    // fit the 8 bits of a chtype when the glyphs go out without UTF-8.
    pair_limit_ = std::min(COLOR_PAIRS, utf8 ? 257 : 256);
    if (depth_ == ColourDepth::Sixteen && pair_limit_ < 256) depth_ = ColourDepth::Eight;
  }
  // With only 256 pairs, pair 0 becomes light grey on black, the PC's own
  // default, so that all 256 combinations fit. Otherwise it stays the
  // terminal's default, which ncurses returns to more cheaply after a frame.
  // adopt_default_colours may then make pair 0 the editor's text colours.
  default_fg_ = default_bg_ = -2;
  if (depth_ != ColourDepth::Mono && pair_limit_ < 257) {
    int fg = int(terminal_colour(7, depth_)), bg = int(terminal_colour(0, depth_));
    if (assume_default_colors(fg, bg) == OK) {
      default_fg_ = fg;
      default_bg_ = bg;
    }
  } else if (depth_ != ColourDepth::Mono) {
    use_default_colors();
  }
  for (Look& l : looks_) l = Look{};
  pair_count_ = 0;
  repaint_all_ = true;

  colour_restore_.clear();
  probe_.begin(0, 0);
  // Keypad transmit mode, so that the keypad's Enter comes as its own key
  // (ESC O M) rather than as a line feed, which reads as Ctrl-Enter.
  keypad_on_ = terminfo_string("smkx");
  keypad_off_ = terminfo_string("rmkx");
  restore_bytes_ = kKeyModesOff + keypad_off_ + terminfo_string("sgr0") + terminfo_string("cnorm") +
                   terminfo_string("rmcup");
  // The key modes go out before the first frame, whose clear puts the cursor
  // where ncurses expects it whatever these do to it.
  fflush(out_);
  send_raw(kKeyModesOn);
  send_raw(keypad_on_.c_str());
  clearok(curscr, TRUE);
  return true;
}

void TerminalScreen::stop() {
  if (!screen_) return;
  set_term(screen_);
  send_raw(kKeyModesOff);
  send_raw(keypad_off_.c_str());
  endwin();
  send_raw(colour_restore_.c_str());
  colour_restore_.clear();
  delscreen(screen_);
  screen_ = nullptr;
  fclose(out_);
  fclose(in_);
  out_ = in_ = nullptr;
  shown_.clear();
}

bool TerminalScreen::adopt_default_colours(uint8_t attr, int wait_ms) {
  if (!screen_ || !colour_restore_.empty()) return default_colours_adopted();
  if (depth_ != ColourDepth::Palette256 && depth_ != ColourDepth::Direct) return false;
  set_term(screen_);
  // Into the alternate screen first: the shell's screen never shows in the
  // new colours, not even while they are tried.
  wnoutrefresh(stdscr);
  doupdate();
  uint8_t fg = attr & 15;
  uint8_t bg = bright_background_ ? uint8_t(attr >> 4) : uint8_t((attr >> 4) & 7);
  probe_.begin(shown_rgb(fg, depth_), shown_rgb(bg, depth_));
  send_raw(probe_.request().c_str());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  int in_fd = fileno(in_);
  while (!probe_.complete()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{in_fd, POLLIN, 0};
    int n = ::poll(&pfd, 1, int(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (pfd.revents & POLLIN) == 0) break;
    uint8_t buf[256];
    ssize_t got = ::read(in_fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    probe_.take(buf, size_t(got));
  }
  probe_.finish();
  // The next frame is drawn whole, over anything a terminal made of the
  // requests.
  clearok(curscr, TRUE);
  if (!probe_.accepted()) return false;

  send_raw(probe_.set_bytes().c_str());
  colour_restore_ = probe_.restore_bytes();
  restore_bytes_ += colour_restore_;
  // Pair 0 is now the terminal's default colours, which are these.
  use_default_colors();
  default_fg_ = int(terminal_colour(fg, depth_));
  default_bg_ = int(terminal_colour(bg, depth_));
  for (Look& l : looks_) l = Look{};
  pair_count_ = 0;
  repaint_all_ = true;
  return true;
}

void TerminalScreen::send_raw(const char* bytes) {
  fflush(out_);
  std::string_view s(bytes);
  while (!s.empty()) {
    ssize_t n = ::write(fileno(out_), s.data(), s.size());
    if (n <= 0) return;
    s.remove_prefix(size_t(n));
  }
}

void TerminalScreen::set_bright_background(bool bright) {
  if (bright == bright_background_) return;
  bright_background_ = bright;
  for (Look& l : looks_) l.known = false;
  repaint_all_ = true;
}

void TerminalScreen::set_cursor_visible(bool visible) {
  if (!screen_) return;
  set_term(screen_);
  curs_set(visible ? 1 : 0);
}

short TerminalScreen::pair_for(int fg, int bg) {
  if (fg == default_fg_ && bg == default_bg_) return 0;
  for (int i = 0; i < pair_count_; ++i) {
    if (pairs_[i].fg == fg && pairs_[i].bg == bg) return short(i + 1);
  }
  // Pair 0 is the terminal's own colours; when the pairs run out (an 8-colour
  // terminal has 64 at least, more than 8 x 8 need) cells fall back to it.
  if (pair_count_ + 1 >= pair_limit_) return 0;
  pairs_[pair_count_] = {fg, bg};
  ++pair_count_;
  init_extended_pair(pair_count_, fg, bg);
  return short(pair_count_);
}

const TerminalScreen::Look& TerminalScreen::look(uint8_t attr) {
  Look& l = looks_[attr];
  if (l.known) return l;
  l = Look{};
  l.known = true;
  if (depth_ == ColourDepth::Mono) {
    MonoLook m = mono_look(attr);
    l.hidden = m.hidden;
    l.attrs = (m.bold ? A_BOLD : 0) | (m.reverse ? A_REVERSE : 0) | (m.underline ? A_UNDERLINE : 0);
    return l;
  }
  uint8_t fg = attr & 15;
  // Bit 7 is a bright background, never blinking; with bright backgrounds
  // off it is simply dropped.
  uint8_t bg = bright_background_ ? uint8_t(attr >> 4) : uint8_t((attr >> 4) & 7);
  int tfg = int(terminal_colour(fg, depth_));
  int tbg = int(terminal_colour(bg, depth_));
  if (depth_ == ColourDepth::Eight) {
    if (fg & 8) l.attrs |= A_BOLD;
    // A bright colour on the dark form of itself would vanish: give it the
    // contrasting colour of the eight, not bold, so that it still stands
    // apart from the bold dark grey beside it (white key names in grey text).
    if (tfg == tbg && fg != bg) {
      tfg =
          (tbg == COLOR_BLACK || tbg == COLOR_BLUE || tbg == COLOR_RED) ? COLOR_WHITE : COLOR_BLACK;
      l.attrs &= ~unsigned(A_BOLD);
    }
  }
  l.pair = pair_for(tfg, tbg);
  return l;
}

void TerminalScreen::draw(int row, int col, platform::Cell cell) {
  const Look& l = look(cell.attr);
  uint8_t ch = l.hidden ? 0x20 : cell.ch;
  if (utf8_) {
    wchar_t text[2] = {wchar_t(cp437_glyph(ch)), 0};
    cchar_t cc;
    setcchar(&cc, text, attr_t(l.attrs), l.pair, nullptr);
    mvwadd_wch(stdscr, row, col, &cc);
  } else {
    chtype glyph;
    if (char letter = cp437_line_drawing(ch))
      glyph = NCURSES_ACS(letter);
    else
      glyph = chtype(uint8_t(cp437_ascii(ch)));
    mvwaddch(stdscr, row, col, glyph | chtype(l.attrs) | chtype(COLOR_PAIR(l.pair)));
  }
}

bool TerminalScreen::show(const platform::Cell* grid, int columns, int rows) {
  if (!screen_) return false;
  set_term(screen_);
  size_t cells = size_t(columns) * size_t(rows);
  if (shown_.size() != cells) {
    shown_.assign(cells, platform::Cell{});
    repaint_all_ = true;
  }
  int visible_rows = std::min(rows, LINES), visible_cols = std::min(columns, COLS);
  bool changed = repaint_all_;
  if (repaint_all_) werase(stdscr);
  for (int r = 0; r < visible_rows; ++r) {
    const platform::Cell* row = grid + size_t(r) * size_t(columns);
    platform::Cell* seen = shown_.data() + size_t(r) * size_t(columns);
    for (int c = 0; c < visible_cols; ++c) {
      if (!repaint_all_ && row[c] == seen[c]) continue;
      draw(r, c, row[c]);
      seen[c] = row[c];
      changed = true;
    }
  }
  repaint_all_ = false;
  if (!changed) return false;
  wnoutrefresh(stdscr);
  doupdate();
  return true;
}

void TerminalScreen::resize(int columns, int rows) {
  if (!screen_) return;
  set_term(screen_);
  resize_term(rows, columns);
  clearok(curscr, TRUE);
  repaint_all_ = true;
}

}  // namespace brimo::terminal
