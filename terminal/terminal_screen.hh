#pragma once
// The cell grid on a terminal: each cell as its PC glyph in its PC colours.
// The renderer keeps the picture the terminal shows and, for each frame,
// sends what turns it into the grid in as few bytes as it finds: cursor moves
// of every form the terminal has, colour changes that change only what
// differs (the cursor cell as reverse video of the text's colours), repeated
// characters, erased runs, characters inserted and deleted where a row's
// text moved sideways, and scrolled regions where rows moved up or down. A
// frame goes out in one write.
//
// The terminal's state outside its picture is changed only where the
// terminal gives it back itself at the end or on a reset: the alternate
// screen, keypad transmit mode, the key reporting modes, Alt sending Esc
// (saved and restored by the terminal), the cursor's visibility, the scroll
// region. Default colours and the palette are
// never touched.
#include <termios.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.hh"
#include "terminal/terminal_caps.hh"
#include "terminal/terminal_colours.hh"

namespace brimo::terminal {

// How a cell shows on the terminal: colours as the terminal numbers them
// (kDefault: the terminal's own), and attributes.
struct Look {
  static constexpr int32_t kDefault = -1;
  // A blank cell's foreground, which shows nowhere.
  static constexpr int32_t kAny = -2;
  static constexpr uint8_t kBold = 1, kUnderline = 2, kReverse = 4;
  int32_t fg = kDefault;
  int32_t bg = kDefault;
  uint8_t attrs = 0;
  friend bool operator==(const Look&, const Look&) = default;
};

// A cell as the terminal shows it: the code point of its glyph (or, with
// kLineDrawing set, the byte to send in the terminal's line-drawing set) and
// its look, in the form that two cells that look alike share.
struct Shown {
  static constexpr uint32_t kLineDrawing = 0x80000000u;
  uint32_t glyph = ' ';
  Look look;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// The form of a cell that compares equal to every cell that looks the same:
// reverse video of two colours is those colours swapped, and a blank cell has
// no foreground.
Shown canonical(Shown cell);

class TerminalScreen {
 public:
  TerminalScreen() = default;
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Takes over the terminal: raw input, its alternate screen, the key
  // modes; the first show draws the whole picture. term names the terminal
  // type (null: $TERM); utf8 says whether glyphs go out as UTF-8 or fall
  // back to line drawing and ASCII. False when terminfo knows no such
  // terminal. Nothing waits for the terminal: nothing is asked of it.
  bool start(int in_fd, int out_fd, const char* term, bool utf8);
  // Gives the terminal back as it was before start; without an alternate
  // screen the screen is left cleared.
  void stop();
  bool active() const { return active_; }
  bool has_alternate_screen() const { return !caps_.smcup.empty() && !caps_.rmcup.empty(); }

  // Gives the terminal back for a stop (SIGTSTP) and takes it again
  // afterwards: every mode set anew, and the next show draws everything.
  void suspend();
  void resume();
  bool suspended() const { return suspended_; }

  ColourDepth depth() const { return depth_; }
  // The pairs the program draws with: how they are to be kept (see
  // pair_looks; the program's own pairs take the terminal's sixteen colours
  // at more than sixteen).
  void set_pairs(ColourPairs pairs);
  void set_bright_background(bool bright);
  void set_cursor_visible(bool visible);

  // Shows the grid (cut or padded with blank where the terminal has another
  // size); returns whether anything went to the terminal.
  bool show(const platform::Cell* grid, int columns, int rows);
  // Shows one line of text on an otherwise blank screen, in the terminal's
  // own colours.
  void show_notice(std::string_view text);
  // The terminal now has this size: the next show draws it whole.
  void resize(int columns, int rows);

  // The picture the renderer holds of the terminal, row after row.
  const std::vector<Shown>& shown() const { return shown_; }

  // What to send to give the terminal back from a signal handler, where
  // nothing else can run: as stop sends it.
  const std::string& restore_bytes() const { return restore_bytes_; }
  const termios* saved_modes() const { return have_modes_ ? &saved_modes_ : nullptr; }

 private:
  void flush();
  std::string enter_bytes() const;
  std::string leave_bytes(bool at_exit) const;
  void raw_modes();
  void restore_modes();
  Shown target(platform::Cell cell);
  const Look& look(uint8_t attr);
  void paint(const std::vector<Shown>& want);

  TerminalCaps caps_;
  int in_fd_ = -1, out_fd_ = -1;
  bool active_ = false;
  bool suspended_ = false;
  bool utf8_ = true;
  bool bright_background_ = true;
  bool cursor_visible_ = true;
  ColourDepth depth_ = ColourDepth::Mono;
  int columns_ = 80, rows_ = 25;
  termios saved_modes_{};
  bool have_modes_ = false;

  void take_pairs();
  ColourPairs pairs_;
  std::array<PairLook, 256> pair_looks_{};
  std::array<bool, 256> own_{};
  Look looks_[256];
  bool hidden_[256] = {};
  bool look_known_[256] = {};
  uint32_t glyphs_[256] = {};

  // What the terminal shows, and the state of its cursor, colours, scroll
  // region as the renderer left them (-1: not known).
  std::vector<Shown> shown_;
  bool repaint_all_ = true;

 public:
  struct SgrCost {
    Look from, to;
    uint32_t size = UINT32_MAX;
    char text[36];
  };
  struct Scratch {
    std::vector<Shown> cost_row = std::vector<Shown>(256);
    std::vector<Shown> trial_row = std::vector<Shown>(256);
    std::vector<Shown> best_row = std::vector<Shown>(256);
    std::vector<Shown> fill_row = std::vector<Shown>(256);
    std::vector<uint32_t> want_glyphs = std::vector<uint32_t>(256);
    std::vector<uint32_t> shown_glyphs = std::vector<uint32_t>(256);
  };
  struct PaintState {
    Look pen;
    bool line_drawing = false;
    int row = -1, col = -1;
    int top = -1, bottom = -1;
  };

 private:
  PaintState state_;

  // The hash of each row the terminal shows, where known (the painter looks
  // for rows that moved by them).
  std::array<uint64_t, 256> row_hashes_{};
  std::array<bool, 256> hash_known_{};
  // Rows that show what was asked for and have not been asked to change
  // since.
  std::array<bool, 256> settled_{};

  // What the last frame asked for: its cells and how they show.
  std::vector<Shown> want_;
  std::vector<platform::Cell> last_grid_;
  int grid_columns_ = 0;
  bool want_known_ = false;
  std::string out_;
  std::string restore_bytes_;
  std::string colour_codes_[2][256];
  std::vector<std::pair<int32_t, std::string>> direct_codes_[2];
  static constexpr size_t kSgrCosts = 256;
  std::vector<SgrCost> sgr_costs_;
  Scratch scratch_;
};

}  // namespace brimo::terminal
