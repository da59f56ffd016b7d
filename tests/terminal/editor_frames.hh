#pragma once
// The frames the renderer is checked with: an editor screen as the program
// draws it, edited at random as a user edits (typing, deleting, lines split
// and joined, page moves, sideways scrolling, dialog boxes that come and go,
// the terminal resized), and what a terminal must show of each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "headless_terminal.hh"
#include "platform/display.hh"
#include "terminal/cp437.hh"
#include "terminal/terminal_colours.hh"

namespace brimo::terminal {

struct Grid {
  explicit Grid(int columns = 80, int rows = 25)
      : columns(columns),
        rows(rows),
        cells(size_t(columns) * size_t(rows), platform::Cell{0x20, 0x07}) {}
  int columns, rows;
  std::vector<platform::Cell> cells;
  platform::Cell& at(int r, int c) { return cells[size_t(r) * size_t(columns) + size_t(c)]; }
  const platform::Cell& at(int r, int c) const {
    return cells[size_t(r) * size_t(columns) + size_t(c)];
  }
  const platform::Cell* data() const { return cells.data(); }
};

// An editor screen as the program draws it, small enough to reason about:
// the frame's black columns, the three rules of half blocks, the menu line,
// text rows with arrows at the edges and the cursor cell in swapped colours;
// a text of many lines or of a few (as most of the module's programs are,
// so that rows move in regions that end mid-screen), in one colour or in
// the colours of its words.
class EditorScreen {
 public:
  explicit EditorScreen(int lines = 200, bool colours = false) : colours(colours) {
    for (int n = 0; n < lines; ++n) {
      std::string l = std::to_string(n * 10) + " IF B" + std::to_string(n % 7) + " = " +
                      std::to_string(n % 13) + " THEN loop" + std::to_string(n % 50);
      if (n % 9 == 4) l += "   ' a comment that runs on towards the edge of the window and past it";
      if (n % 11 == 3) l.clear();
      text.push_back(l);
    }
  }
  std::vector<std::string> text;
  int line = 0, col = 0, top = 0, left = 0;
  // The terminal's size.
  int columns = 80, rows = 25;
  // A dialog box over the middle of the screen, as the commands open them.
  bool box = false;
  // The words in colours of their kind: numbers, names, comments.
  bool colours = false;
  // Windows that stay while keys go to them: the DEBUG window over the
  // right part of the text, its lines scrolling up once it is full (the
  // number of lines it has shown, -1 while it is closed), and a dialog whose
  // field is typed into.
  bool windows = false;
  int debug_lines = -1;
  bool dialog = false;
  std::string field;

  // The colour of each character of a line.
  std::vector<uint8_t> line_colours(const std::string& l) const {
    std::vector<uint8_t> attrs(l.size(), 0x13);
    if (!colours) return attrs;
    for (size_t i = 0; i < l.size();) {
      size_t j = i + 1;
      if (l[i] == '\'') {
        j = l.size();
        std::fill(attrs.begin() + ptrdiff_t(i), attrs.end(), uint8_t(0x17));
      } else if (std::isdigit(uint8_t(l[i]))) {
        while (j < l.size() && std::isdigit(uint8_t(l[j]))) ++j;
        std::fill(attrs.begin() + ptrdiff_t(i), attrs.begin() + ptrdiff_t(j), uint8_t(0x1E));
      } else if (std::isupper(uint8_t(l[i]))) {
        while (j < l.size() && std::isalnum(uint8_t(l[j]))) ++j;
        std::fill(attrs.begin() + ptrdiff_t(i), attrs.begin() + ptrdiff_t(j), uint8_t(0x1F));
      } else if (std::isalpha(uint8_t(l[i]))) {
        while (j < l.size() && std::isalnum(uint8_t(l[j]))) ++j;
        std::fill(attrs.begin() + ptrdiff_t(i), attrs.begin() + ptrdiff_t(j), uint8_t(0x1A));
      }
      i = j;
    }
    return attrs;
  }

  Grid frame() const {
    Grid g(columns, rows);
    draw(g);
    return g;
  }
  void draw(Grid& g) const {
    for (int c = 0; c < columns; ++c) {
      g.at(0, c) = platform::Cell{0xDC, 0x07};
      g.at(2, c) = platform::Cell{0xDC, 0x71};
      g.at(rows - 1, c) = platform::Cell{0xDC, 0x10};
    }
    const std::string menu = " Run Load Save Quit";
    for (int c = 1; c < columns - 1; ++c) {
      size_t i = size_t(c - 1);
      bool hot = i == 1 || i == 5 || i == 10 || i == 15;
      g.at(1, c) =
          platform::Cell{uint8_t(i < menu.size() ? menu[i] : ' '), uint8_t(hot ? 0x7F : 0x78)};
    }
    const std::string title = "BASIC Brimo ";
    for (size_t i = 0; i < title.size(); ++i)
      g.at(1, columns - 1 - int(title.size()) + int(i)) = platform::Cell{uint8_t(title[i]), 0x79};
    for (int r = 0; r < rows; ++r) g.at(r, 0) = g.at(r, columns - 1) = platform::Cell{' ', 0x00};
    const int width = columns - 4;
    for (int r = 0; r < rows - 4; ++r) {
      for (int c = 1; c < columns - 1; ++c) g.at(r + 3, c) = platform::Cell{' ', 0x13};
      int n = top + r;
      if (n >= int(text.size())) continue;
      const std::string& l = text[size_t(n)];
      const std::vector<uint8_t> attrs = line_colours(l);
      for (int x = 0; x <= int(l.size()); ++x) {
        uint8_t ch = x < int(l.size()) ? uint8_t(l[size_t(x)]) : ' ';
        uint8_t attr = (n == line && x == col) ? 0x31 : x < int(l.size()) ? attrs[size_t(x)] : 0x13;
        if (x < left)
          g.at(r + 3, 1) = platform::Cell{0x1B, 0x1B};
        else if (x - left >= width)
          g.at(r + 3, columns - 2) = platform::Cell{0x1A, 0x1B};
        else
          g.at(r + 3, x - left + 2) = platform::Cell{ch, attr};
      }
    }
    if (debug_lines >= 0) draw_debug(g);
    if (dialog) draw_dialog(g);
    if (!box) return;
    const std::string caption = "Filename";
    for (int r = rows / 2 - 3; r <= rows / 2 + 3; ++r) {
      for (int c = columns / 2 - 18; c < columns / 2 + 18; ++c) {
        const bool edge = r == rows / 2 - 3 || r == rows / 2 + 3;
        g.at(r, c) = platform::Cell{uint8_t(edge ? 0xDC : ' '), 0x78};
      }
    }
    for (size_t i = 0; i < caption.size(); ++i)
      g.at(rows / 2 - 2, columns / 2 - 4 + int(i)) = platform::Cell{uint8_t(caption[i]), 0x70};
  }
  // A window of grey with a rule of half blocks above and below it.
  static void draw_window(Grid& g, int top, int bottom, int left, int right) {
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) {
        const bool edge = r == top || r == bottom;
        g.at(r, c) = platform::Cell{uint8_t(edge ? 0xDC : ' '), uint8_t(edge ? 0x78 : 0x70)};
      }
    }
  }
  static void put(Grid& g, int r, int c, const std::string& text, uint8_t attr, int end) {
    for (size_t i = 0; i < text.size() && c + int(i) < end; ++i)
      g.at(r, c + int(i)) = platform::Cell{uint8_t(text[i]), attr};
  }
  void draw_debug(Grid& g) const {
    const int top = 4, bottom = rows - 4, left = columns / 4, right = columns * 3 / 4;
    draw_window(g, top, bottom, left, right);
    const int height = bottom - top - 3;
    const int first = std::max(0, debug_lines - height);
    for (int i = first; i < debug_lines; ++i) {
      std::string l = i % 3 == 0   ? "B0 = " + std::to_string(i)
                      : i % 3 == 1 ? "W1 = $00" + std::to_string(40 + i % 60)
                                   : "B2 = \"" + std::string(1, char('A' + i % 26)) + "\" " +
                                         std::to_string(65 + i % 26);
      put(g, top + 1 + i - first, left + 1, l, 0x70, right);
    }
    for (int c = left + 1; c < right; ++c) g.at(bottom - 2, c) = platform::Cell{0xC4, 0x70};
    put(g, bottom - 1, left + 1, "Key Exit", 0x70, right);
    put(g, bottom - 1, right - 9, "DEBUG Run", 0x7F, right);
  }
  void draw_dialog(Grid& g) const {
    const int top = rows / 2 - 4, left = columns / 2 - 17;
    draw_window(g, top, top + 6, left, left + 34);
    put(g, top + 1, left + 12, "Filename", 0x70, left + 34);
    for (int c = left + 1; c < left + 34; ++c) g.at(top + 3, c) = platform::Cell{' ', 0x1F};
    put(g, top + 3, left + 1, field, 0x1F, left + 34);
    g.at(top + 3, left + 1 + std::min(int(field.size()), 32)) = platform::Cell{' ', 0x71};
    for (int c = left + 1; c < left + 34; ++c) g.at(top + 4, c) = platform::Cell{0xC4, 0x70};
    put(g, top + 5, left + 1, "ENTER Go   ESC Cancel", 0x70, left + 34);
  }
  // Keeps the cursor in the view, as the editor does.
  void follow() {
    const int width = columns - 4, height = rows - 4;
    line = std::clamp(line, 0, int(text.size()) - 1);
    col = std::clamp(col, 0, int(text[size_t(line)].size()));
    if (col < left) left = col;
    if (col >= left + width) left = col - width + 1;
    if (line < top) top = line;
    if (line >= top + height) top = line - height + 1;
  }
};

// The terminal takes this size before the frame of that step.
struct Resize {
  int step, columns, rows;
};

// The texts the frames are edited in: a long one in one colour, and short
// ones (as most of the module's programs are) in the colours of their
// words, the last with windows that stay open; each with its seed.
struct EditingText {
  uint32_t seed;
  int lines;
  bool colours, windows;
  EditorScreen screen(int columns, int rows) const {
    EditorScreen ed(lines, colours);
    ed.windows = windows;
    ed.columns = columns;
    ed.rows = rows;
    return ed;
  }
};
inline const std::vector<EditingText> kEditingTexts{
    {12345, 200, false, false}, {777, 12, true, false}, {4242, 9, true, true}};

// Rows of text of their own on blue, in the frame's black columns, so that
// every row is known by its cells.
inline Grid numbered_rows(int columns, int rows) {
  Grid g(columns, rows);
  for (int r = 0; r < rows; ++r) {
    std::string text = "row " + std::to_string(r) + ":";
    for (int i = 0; int(text.size()) < columns - 4; ++i) text += char('a' + (r * 7 + i * i) % 26);
    for (int c = 0; c < columns; ++c) {
      const bool edge = c == 0 || c == columns - 1;
      const size_t i = size_t(c - 2);
      const char ch = c >= 2 && i < text.size() ? text[i] : ' ';
      g.at(r, c) = platform::Cell{uint8_t(edge ? ' ' : ch), uint8_t(edge ? 0x00 : 0x1F)};
    }
  }
  return g;
}

// Edits the screen at random, one key's change after another (the same
// seed, the same edits), and hands each frame to show, which says whether
// the terminal shows it; stops at the first that it does not. The page is
// the view's height; a resize comes before its step's edit.
template <class Show>
::testing::AssertionResult edit_randomly(EditorScreen& ed, uint32_t seed, int steps,
                                         const std::vector<Resize>& resizes, Show show) {
  auto rnd = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % uint32_t(n));
  };
  auto frame = [&](int step, const char* what) {
    ed.follow();
    ::testing::AssertionResult shown = show(ed.frame());
    if (!shown) shown << "\n at step " << step << " " << what;
    return shown;
  };
  for (int step = 0; step < steps; ++step) {
    for (const Resize& r : resizes) {
      if (r.step == step) {
        ed.columns = r.columns;
        ed.rows = r.rows;
      }
    }
    ed.box = false;
    if (ed.windows) {
      // Keys go to an open window; now and then one opens.
      if (ed.debug_lines >= 0) {
        if (rnd(6) == 0)
          ed.debug_lines = -1;
        else
          ed.debug_lines += 1 + rnd(3);
        if (auto shown = frame(step, "DEBUG window"); !shown) return shown;
        continue;
      }
      if (ed.dialog) {
        const int k = rnd(8);
        if (k == 0)
          ed.dialog = false;
        else if (k == 1 && !ed.field.empty())
          ed.field.pop_back();
        else
          ed.field += char('A' + rnd(26));
        if (auto shown = frame(step, "dialog"); !shown) return shown;
        continue;
      }
      const int k = rnd(24);
      if (k < 2) {
        if (k == 0) {
          ed.debug_lines = 0;
        } else {
          ed.dialog = true;
          ed.field = "PROG.BAS";
        }
        if (auto shown = frame(step, "a window opens"); !shown) return shown;
        continue;
      }
    }
    std::string& l = ed.text[size_t(ed.line)];
    const int page = ed.rows - 4;
    switch (rnd(14)) {
      case 0:
      case 1:
      case 2:
        l.insert(size_t(std::min(ed.col, int(l.size()))), 1, char('a' + rnd(26)));
        ++ed.col;
        break;
      case 3:
        if (ed.col > 0) l.erase(size_t(--ed.col), 1);
        break;
      case 4:
        if (ed.col < int(l.size())) l.erase(size_t(ed.col), 1);
        break;
      case 5:
        ed.line += rnd(2) ? 1 : -1;
        break;
      case 6:
        ed.line += rnd(2) ? page : -page;
        break;
      case 7:
        ed.col += rnd(2) ? 1 : -1;
        break;
      case 8:
        ed.col = rnd(2) ? int(l.size()) : 0;
        break;
      case 9:
        // A line broken or joined: the rows below move.
        if (rnd(2)) {
          ed.text.insert(ed.text.begin() + ed.line + 1, l.substr(size_t(ed.col)));
          ed.text[size_t(ed.line)].resize(size_t(ed.col));
          ++ed.line;
          ed.col = 0;
        } else if (ed.line + 1 < int(ed.text.size())) {
          ed.col = int(l.size());
          l += ed.text[size_t(ed.line) + 1];
          ed.text.erase(ed.text.begin() + ed.line + 1);
        }
        break;
      case 10:
        // Typing at the end of a long line: the view scrolls sideways.
        for (int i = 0; i < 8; ++i) {
          ed.col = int(ed.text[size_t(ed.line)].size());
          ed.text[size_t(ed.line)] += char('A' + rnd(26));
          ++ed.col;
          if (auto shown = frame(step, "typing sideways"); !shown) return shown;
        }
        break;
      case 12:
      case 13:
        // A dialog over the rows, gone again at the next key.
        ed.box = true;
        break;
      default:
        ed.line += rnd(5) - 2;
        break;
    }
    if (auto shown = frame(step, ""); !shown) return shown;
  }
  return ::testing::AssertionSuccess();
}

// A value in hexadecimal, for messages (an AssertionResult takes each part
// on its own, so std::hex would not last).
inline std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

// Frames of no program: each changes the one before as a screen changes
// most (rows moved within a band, a row's tail moved sideways, boxes, runs of
// one character or of blanks up to the last column, single cells above and
// below each other), in colours and glyphs of every kind. They reach the
// renderer's ways of sending fewer bytes in the combinations that an
// editor's frames seldom make.
template <class Show>
::testing::AssertionResult change_randomly(Grid g, uint32_t seed, int steps, Show show) {
  auto rnd = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % uint32_t(n));
  };
  const int w = g.columns, h = g.rows;
  // Mostly text on a few backgrounds, some of every colour and glyph.
  auto any_cell = [&] {
    static constexpr uint8_t kAttrs[] = {0x1F, 0x13, 0x1E, 0x70, 0x31, 0x07, 0x00, 0x4F};
    uint8_t attr = rnd(4) ? kAttrs[rnd(8)] : uint8_t(rnd(256));
    uint8_t ch = rnd(3) ? uint8_t('a' + rnd(26)) : rnd(2) ? uint8_t(' ') : uint8_t(rnd(256));
    return platform::Cell{ch, attr};
  };
  for (int step = 0; step < steps; ++step) {
    const int changes = 1 + rnd(3);
    for (int k = 0; k < changes; ++k) {
      switch (rnd(7)) {
        case 0: {
          // Rows moved up or down within a band; the rows left filled anew.
          int top = rnd(h - 1), bottom = top + 1 + rnd(h - top - 1), n = 1 + rnd(3);
          if (bottom - top < n) break;
          std::vector<platform::Cell> old(g.cells);
          const bool up = rnd(2);
          for (int r = top; r <= bottom; ++r) {
            const int from = up ? r + n : r - n;
            for (int c = 0; c < w; ++c)
              g.at(r, c) = from >= top && from <= bottom ? old[size_t(from) * size_t(w) + size_t(c)]
                                                         : platform::Cell{' ', 0x1F};
          }
          break;
        }
        case 1: {
          // A row's tail moved sideways (characters inserted or deleted).
          int r = rnd(h), c = rnd(w - 1), n = 1 + rnd(6);
          std::vector<platform::Cell> row(g.cells.begin() + ptrdiff_t(r) * w,
                                          g.cells.begin() + ptrdiff_t(r + 1) * w);
          const bool right = rnd(2);
          for (int i = c; i < w; ++i) {
            const int from = right ? i - n : i + n;
            g.at(r, i) = from >= c && from < w ? row[size_t(from)] : any_cell();
          }
          break;
        }
        case 2: {
          // A box of one look.
          int top = rnd(h), left = rnd(w), bottom = std::min(h - 1, top + rnd(8)),
              right = std::min(w - 1, left + rnd(30));
          platform::Cell fill = any_cell();
          for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c) g.at(r, c) = fill;
          break;
        }
        case 3: {
          // A run of one character or of blanks, often up to the last column.
          int r = rnd(h), c = rnd(w), n = rnd(2) ? w - c : 1 + rnd(w - c);
          platform::Cell fill = any_cell();
          for (int i = c; i < c + n; ++i) g.at(r, i) = fill;
          break;
        }
        case 4: {
          // Single cells in one column, rows apart.
          int c = rnd(w);
          for (int i = 1 + rnd(3); i > 0; --i) g.at(rnd(h), c) = any_cell();
          break;
        }
        case 5: {
          // A few cells anywhere, the last one of the screen among them.
          for (int i = 1 + rnd(4); i > 0; --i) g.at(rnd(h), rnd(w)) = any_cell();
          if (rnd(4) == 0) g.at(h - 1, w - 1) = any_cell();
          break;
        }
        default: {
          // Text typed into a row.
          int r = rnd(h), c = rnd(w);
          for (int i = c; i < std::min(w, c + 1 + rnd(12)); ++i)
            g.at(r, i) = platform::Cell{uint8_t('A' + rnd(26)), 0x1F};
          break;
        }
      }
    }
    ::testing::AssertionResult shown = show(g);
    if (!shown) {
      shown << "\n at step " << step;
      return shown;
    }
  }
  return ::testing::AssertionSuccess();
}

// What the emulator shows is what the cells hold: every glyph (blank where
// the monochrome set hides it), every background, and the foreground of
// every cell that is not blank.
inline ::testing::AssertionResult shows_grid(const HeadlessTerminal& term, const Grid& g,
                                             ColourDepth depth) {
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 0; c < g.columns; ++c) {
      platform::Cell cell = g.at(r, c);
      // Without colours some attributes hide what they show.
      const bool hidden = depth == ColourDepth::Mono && mono_look(cell.attr).hidden;
      char32_t want = hidden ? U' ' : cp437_glyph(cell.ch);
      if (term.glyph(r, c) != want) {
        std::string shown, wanted;
        for (int i = 0; i < g.columns; ++i) {
          char32_t a = term.glyph(r, i), b = cp437_glyph(g.at(r, i).ch);
          shown += a < 0x80 ? char(a) : '#';
          wanted += b < 0x80 ? char(b) : '#';
        }
        return ::testing::AssertionFailure()
               << "glyph at " << r << "," << c << ": U+" << hex(uint32_t(term.glyph(r, c)))
               << " for U+" << hex(uint32_t(want)) << "\n shown [" << shown << "]\n wants ["
               << wanted << "]";
      }
      if (depth != ColourDepth::Palette256 && depth != ColourDepth::Direct) continue;
      if (term.shown_bg(r, c) != shown_rgb(uint8_t(cell.attr >> 4), depth))
        return ::testing::AssertionFailure() << "background at " << r << "," << c;
      if (want != U' ' && term.shown_fg(r, c) != shown_rgb(uint8_t(cell.attr & 15), depth))
        return ::testing::AssertionFailure() << "foreground at " << r << "," << c;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace brimo::terminal
