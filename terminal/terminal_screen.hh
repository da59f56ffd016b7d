#pragma once
// The cell grid on a terminal, through ncurses: each cell as its PC glyph in
// its PC colours, and after the first frame only the cells that changed.
// ncurses keeps the terminal's picture and sends the least it can.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.hh"
#include "terminal/terminal_colours.hh"
#include "terminal/terminal_default_colours.hh"

struct screen;

namespace brimo::terminal {

class TerminalScreen {
 public:
  TerminalScreen() = default;
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Takes over the terminal: its alternate screen, raw input, a blank frame.
  // term names the terminal type (null: $TERM); utf8 says whether glyphs go
  // out as UTF-8 or fall back to line drawing and ASCII. False when ncurses
  // knows no such terminal.
  bool start(int in_fd, int out_fd, const char* term, bool utf8);
  // Gives the terminal back as it was before start.
  void stop();
  bool active() const { return screen_ != nullptr; }

  // Makes the colours of attr the terminal's default colours, at 256 or
  // direct colours and when the terminal shows that it takes them and can
  // give its own back (DefaultColourProbe); waits at most wait_ms for its
  // answers. Cells in those colours then cost no colour change. Returns
  // whether they are in use. typed() holds what else was read meanwhile.
  bool adopt_default_colours(uint8_t attr, int wait_ms);
  const uint8_t* typed() const { return probe_.typed(); }
  size_t typed_size() const { return probe_.typed_size(); }
  bool default_colours_adopted() const { return !colour_restore_.empty(); }

  ColourDepth depth() const { return depth_; }
  void set_bright_background(bool bright);
  void set_cursor_visible(bool visible);

  // Shows the grid; returns whether anything went to the terminal.
  bool show(const platform::Cell* grid, int columns, int rows);
  // The terminal now has this size: the next show repaints it whole, the
  // grid cut or padded with blank.
  void resize(int columns, int rows);

  // What to send to give the terminal back from a signal handler, where
  // ncurses cannot run: reset colours, show the cursor, leave the alternate
  // screen (as terminfo spells them for this terminal), give the default
  // colours back.
  const std::string& restore_bytes() const { return restore_bytes_; }

 private:
  struct Look {
    unsigned attrs = 0;
    short pair = 0;
    bool hidden = false;
    bool known = false;
  };
  const Look& look(uint8_t attr);
  short pair_for(int fg, int bg);
  void draw(int row, int col, platform::Cell cell);
  void send_raw(const char* bytes);

  screen* screen_ = nullptr;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  bool utf8_ = true;
  bool bright_background_ = true;
  ColourDepth depth_ = ColourDepth::Mono;
  int pair_limit_ = 0;
  Look looks_[256];
  struct PairEntry {
    int fg, bg;
  };
  PairEntry pairs_[256];
  int pair_count_ = 0;
  int default_fg_ = -2, default_bg_ = -2;
  std::vector<platform::Cell> shown_;
  bool repaint_all_ = true;
  std::string restore_bytes_;
  std::string keypad_on_, keypad_off_;
  DefaultColourProbe probe_;
  std::string colour_restore_;
};

}  // namespace brimo::terminal
