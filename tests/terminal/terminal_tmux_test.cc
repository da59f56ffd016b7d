// The renderer against a real terminal: what it sends for the editor frames
// is played into a tmux pane and read back, frame by frame, cell by cell:
// glyphs, colours, attributes. libvterm gets the same bytes beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "editor_frames.hh"
#include "fixtures/skip.hh"
#include "headless_terminal.hh"
#include "terminal/cp437.hh"
#include "terminal/terminal_colours.hh"
#include "tmux_pane.hh"

namespace brimo::terminal {
namespace {

// What tmux shows is what the cells hold: every glyph, every background,
// the foreground of every cell that is not blank, and no attribute besides
// the reverse video of the cursor cell. Of cells that tmux leaves out of its
// report (erased ones at a row's end) only the glyph is known: blank.
::testing::AssertionResult tmux_shows_grid(const TmuxPane::Screen& s, const Grid& g,
                                           ColourDepth depth) {
  auto rows_of = [&](int r) {
    std::string shown, wanted;
    for (int i = 0; i < g.columns; ++i) {
      char32_t a = s.at(r, i).glyph, b = cp437_glyph(g.at(r, i).ch);
      shown += a < 0x80 ? char(a) : '#';
      wanted += b < 0x80 ? char(b) : '#';
    }
    return "\n shown [" + shown + "]\n wants [" + wanted + "]";
  };
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 0; c < g.columns; ++c) {
      const platform::Cell cell = g.at(r, c);
      const TmuxPane::Cell& t = s.at(r, c);
      const char32_t want = cp437_glyph(cell.ch);
      if (t.glyph != want) {
        return ::testing::AssertionFailure()
               << "glyph at " << r << "," << c << ": U+" << hex(uint32_t(t.glyph)) << " for U+"
               << hex(uint32_t(want)) << rows_of(r);
      }
      if (c >= s.reported[size_t(r)]) continue;
      const uint32_t bg = shown_rgb(uint8_t(cell.attr >> 4), depth);
      const uint32_t fg = shown_rgb(uint8_t(cell.attr & 15), depth);
      if (t.shown_bg() != bg) {
        return ::testing::AssertionFailure()
               << "background at " << r << "," << c << ": " << hex(t.shown_bg()) << " for "
               << hex(bg) << rows_of(r);
      }
      if (want != U' ' && t.shown_fg() != fg) {
        return ::testing::AssertionFailure()
               << "foreground at " << r << "," << c << ": " << hex(t.shown_fg()) << " for "
               << hex(fg) << rows_of(r);
      }
      if (t.underline || t.blink || t.other || (t.bold && want != U' '))
        return ::testing::AssertionFailure() << "an attribute at " << r << "," << c << rows_of(r);
    }
  }
  return ::testing::AssertionSuccess();
}

// Sets an environment variable for as long as it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// The renderer writing into a tmux pane and into libvterm beside it, for
// the given terminal type. tmux repeats only ASCII characters, whatever the
// type: the renderer, which learns from $TMUX that it runs in tmux, knows.
class InTmux {
 public:
  // False, with the reason in why(), when there is no tmux to check with.
  bool start(const char* term_type, int columns, int rows) {
    if (!pane_.start(columns, rows)) return false;
    ScopedEnv inside("TMUX", "/tmp/tmux-check/default,1,0");
    term_.emplace(term_type, columns, rows);
    return true;
  }
  const std::string& why() const { return pane_.error(); }
  HeadlessTerminal& term() { return *term_; }
  std::string version() const { return pane_.version(); }

  // Shows the grid; whether tmux and libvterm show exactly its cells.
  ::testing::AssertionResult show(const Grid& g) {
    if (!term_->started()) return ::testing::AssertionFailure() << "no terminal description";
    const ColourDepth depth = term_->renderer.depth();
    if (g.columns != term_->columns() || g.rows != term_->rows()) {
      term_->resize(g.columns, g.rows);
      if (!pane_.resize(g.columns, g.rows))
        return ::testing::AssertionFailure() << "tmux did not resize: " << pane_.error();
    }
    term_->show(g.data(), g.columns, g.rows);
    pane_.write(term_->last_output());
    ++frames_;
    std::optional<TmuxPane::Capture> capture = pane_.capture();
    if (!capture) return ::testing::AssertionFailure() << pane_.error();
    ::testing::AssertionResult ok = tmux_shows_grid(capture->view, g, depth);
    // A second look where the client seems behind.
    if (!ok && pane_.settle()) ok = tmux_shows_grid(pane_.view(), g, depth);
    if (ok) {
      ok = tmux_shows_grid(capture->grid, g, depth);
      if (!ok) ok << "\n (in the pane's grid)";
    } else {
      ok << "\n (in the client)";
    }
    if (ok) {
      ok = shows_grid(*term_, g, depth);
      if (!ok) ok << "\n (in libvterm)";
    }
    if (!ok) {
      ok << "\n frame " << frames_ << " at " << g.columns << "x" << g.rows << " after "
         << ::testing::PrintToString(term_->last_output()) << "\n (" << pane_.version() << ")";
    }
    return ok;
  }

 private:
  TmuxPane pane_;
  std::optional<HeadlessTerminal> term_;
  int frames_ = 0;
};

struct TmuxSetup {
  const char* name;
  const char* term;
  int columns, rows;
  std::vector<Resize> resizes;
};

class RendererInTmux : public ::testing::TestWithParam<TmuxSetup> {};

// Editing as a user does: every frame the renderer sends, with each way it
// finds to send fewer bytes (cursor moves of every form, colour changes,
// repeats, erases, inserted and deleted characters, scrolled regions), must
// leave exactly the cells in a real terminal.
TEST_P(RendererInTmux, EditingFramesShowExactlyTheCells) {
  const TmuxSetup& setup = GetParam();
  InTmux check;
  if (!check.start(setup.term, setup.columns, setup.rows)) BRIMO_SKIP(check.why());
  ASSERT_EQ(check.term().renderer.depth(), ColourDepth::Palette256) << setup.term;
  for (const EditingText& text : kEditingTexts) {
    EditorScreen ed = text.screen(setup.columns, setup.rows);
    auto shown = edit_randomly(ed, text.seed, 400, setup.resizes,
                               [&](const Grid& g) { return check.show(g); });
    ASSERT_TRUE(shown) << setup.term << " seed " << text.seed;
  }
}

// The standard size, an odd one, and the terminal resized under the frames.
const std::vector<Resize> kResizes{{130, 97, 31}, {260, 64, 16}};
INSTANTIATE_TEST_SUITE_P(
    Terminals, RendererInTmux,
    ::testing::Values(TmuxSetup{"tmux_80x25", "tmux-256color", 80, 25, {}},
                      TmuxSetup{"tmux_97x31", "tmux-256color", 97, 31, {}},
                      TmuxSetup{"tmux_resized", "tmux-256color", 80, 25, kResizes},
                      TmuxSetup{"xterm_80x25", "xterm-256color", 80, 25, {}},
                      TmuxSetup{"xterm_97x31", "xterm-256color", 97, 31, {}},
                      TmuxSetup{"xterm_resized", "xterm-256color", 80, 25, kResizes},
                      TmuxSetup{"screen_80x25", "screen-256color", 80, 25, {}}),
    [](const ::testing::TestParamInfo<TmuxSetup>& info) { return std::string(info.param.name); });

// Frames that change as screens change most, in every colour and glyph.
TEST_P(RendererInTmux, ChangingFramesShowExactlyTheCells) {
  const TmuxSetup& setup = GetParam();
  InTmux check;
  if (!check.start(setup.term, setup.columns, setup.rows)) BRIMO_SKIP(check.why());
  Grid g = numbered_rows(setup.columns, setup.rows);
  ASSERT_TRUE(check.show(g));
  for (uint32_t seed = 1; seed <= 4; ++seed)
    ASSERT_TRUE(
        change_randomly(g, seed * 7919, 600, [&](const Grid& next) { return check.show(next); }))
        << setup.term << " seed " << seed;
}

// Every byte shows as its glyph, one cell wide, in every colour, also at
// the screen's last column and in its last cell.
TEST(RendererInTmux, EveryByteInEveryColour) {
  InTmux check;
  if (!check.start("tmux-256color", 80, 25)) BRIMO_SKIP(check.why());
  Grid g(80, 25);
  for (int b = 0; b < 256; ++b) {
    g.at(b / 64, 8 + b % 64) = platform::Cell{uint8_t(b), uint8_t(b)};
    g.at(5 + b / 16, 79 - b % 16) = platform::Cell{uint8_t(b), uint8_t(255 - b)};
  }
  g.at(24, 79) = platform::Cell{0xDB, 0x4E};
  ASSERT_TRUE(check.show(g));
}

// Cursor up and down stop at the scroll region's margins wherever they
// start, inside the region or beyond it: a move over the whole region, left
// set by rows that moved, goes another way.
TEST(RendererInTmux, CursorMovesOverAScrollRegion) {
  for (const char* type : {"tmux-256color", "xterm-256color"}) {
    InTmux check;
    if (!check.start(type, 80, 25)) BRIMO_SKIP(check.why());
    Grid g = numbered_rows(80, 25);
    ASSERT_TRUE(check.show(g)) << type;
    // Rows 11 to 13 move down a row, and row 11 is new: a region scrolled.
    Grid moved = g;
    for (int r = 14; r >= 12; --r)
      for (int c = 0; c < 80; ++c) moved.at(r, c) = g.at(r - 1, c);
    for (int c = 2; c < 20; ++c) moved.at(11, c) = platform::Cell{'-', 0x1E};
    ASSERT_TRUE(check.show(moved)) << type;
    ASSERT_NE(check.term().last_output().find("\x1b[12;15r"), std::string::npos)
        << type << ": the rows were to move in a scroll region";
    // From above the region to below it, in one column.
    moved.at(10, 40) = platform::Cell{'x', 0x1E};
    moved.at(15, 41) = platform::Cell{'y', 0x1E};
    ASSERT_TRUE(check.show(moved)) << type;
    // From below it to above it: the frame before left the cursor there.
    moved.at(16, 41) = platform::Cell{'z', 0x1E};
    ASSERT_TRUE(check.show(moved)) << type;
    moved.at(9, 42) = platform::Cell{'w', 0x1E};
    ASSERT_TRUE(check.show(moved)) << type;
  }
}

}  // namespace
}  // namespace brimo::terminal
