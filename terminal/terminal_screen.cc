#include "terminal/terminal_screen.hh"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "posix/write_all.hh"
#include "terminal/cp437.hh"

namespace brimo::terminal {

namespace {

// Keys that terminals otherwise send alike (Ctrl-Enter and Enter, the forms
// of Backspace) come apart when asked for: xterm's modifyOtherKeys (tmux
// honours it with extended-keys on) and the progressive key protocol's first
// level. Terminals that know neither ignore both.
constexpr std::string_view kKeyModesOn = "\x1b[>4;1m\x1b[>1u";
constexpr std::string_view kKeyModesOff = "\x1b[<u\x1b[>4m";
// Alt sends Esc before the key (xterm's metaSendsEscape; by default xterm
// sends Alt as the character's eighth bit). The terminal saves the setting
// first and puts it back itself at the end (XTSAVE, XTRESTORE); terminals
// that always send Esc ignore both.
constexpr std::string_view kAltSendsEscOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kAltSendsEscOff = "\x1b[?1036r";

// The widest shift of a row's text that insert or delete character is
// tried for.
constexpr int kMaxShift = 8;
// A glyph that no cell shows.
constexpr uint32_t kNoGlyph = 0xFFFFFFFFu;

void append_utf8(std::string& out, uint32_t cp) {
  char bytes[3];
  out.append(bytes, codepage::utf8_encode(char32_t(cp), bytes));
}

bool is_blank(const Shown& c) {
  return c.glyph == ' ' && c.look.attrs == 0 && c.look.fg == Look::kAny;
}

// The pieces of an SGR change: parameters of one ECMA-48 sequence, or whole
// strings one after the other.
struct Sgr {
  std::string_view part[10];
  int count = 0;
  bool ecma = true;
  void add(std::string_view p) {
    if (!p.empty()) part[count++] = p;
  }
  size_t size() const {
    if (count == 0) return 0;
    size_t n = 0;
    for (int i = 0; i < count; ++i) n += part[i].size();
    return ecma ? n + size_t(count - 1) + 3 : n;
  }
  std::string text() const {
    std::string s;
    if (count == 0) return s;
    if (ecma) s += "\x1b[";
    for (int i = 0; i < count; ++i) {
      if (ecma && i > 0) s += ';';
      s += part[i];
    }
    if (ecma) s += 'm';
    return s;
  }
};

// What a painter works with: the terminal's capabilities and size, and the
// colour codes already formatted.
struct Frame {
  const TerminalCaps& caps;
  int columns, rows;
  ColourDepth depth;
  // SGR 22, 24 and 27 switch single attributes off.
  bool off_codes;
  // Reverse video shows two colours swapped.
  bool swap_colours;
  std::string (&codes)[2][256];

  std::vector<std::pair<int32_t, std::string>> (&direct)[2];
  // What pen changes cost, as found before.
  std::vector<TerminalScreen::SgrCost>& sgr_costs;
  // Rows to try things out on, a row's width each.
  TerminalScreen::Scratch& scratch;

  const std::string& colour(int which, int32_t value) const {
    if (depth != ColourDepth::Direct && value >= 0 && value < 256) {
      std::string& c = codes[which][value];
      if (c.empty())
        c = which == 0 ? caps.foreground(uint32_t(value)) : caps.background(uint32_t(value));
      return c;
    }
    for (const auto& [v, c] : direct[which])
      if (v == value) return c;
    direct[which].push_back(
        {value, which == 0 ? caps.foreground(uint32_t(value)) : caps.background(uint32_t(value))});
    return direct[which].back().second;
  }
};

// Sends cells to the terminal and keeps track of what that leaves there: the
// cursor's place, the colours in force, the scroll region. Copies of it try
// out a way of painting (into a scratch output) before one is chosen.
class Painter {
 public:
  using State = TerminalScreen::PaintState;
  Painter(const Frame& frame, const State& state, std::string& out)
      : f_(&frame), s_(state), out_(&out) {}

  const State& state() const { return s_; }

  // The bytes that a trial painter sent; commit takes its state and bytes.
  Painter trial(std::string& scratch) const {
    Painter t = *this;
    scratch.clear();
    t.out_ = &scratch;
    return t;
  }
  void commit(const Painter& t) {
    out_->append(*t.out_);
    std::string* own = out_;
    *this = t;
    out_ = own;
  }

  // Colours and attributes.
  Sgr sgr_parts(const Look& from, const Look& to) const;
  size_t sgr_size(const Look& from, const Look& to) const { return known_sgr(from, to).size; }
  // The change, as weighed before where it was.
  const TerminalScreen::SgrCost& known_sgr(const Look& from, const Look& to) const;
  // Whether the change goes by a reset (which may also end line drawing).
  bool resets(const Look& from, const Look& to) const {
    if (from == to) return false;
    return !f_->caps.ecma_sgr || ((from.attrs & ~to.attrs) != 0 && !f_->off_codes);
  }
  void pen_changed(const Look& from, const Look& to) {
    if (f_->caps.reset_ends_line_drawing && resets(from, to)) s_.line_drawing = false;
  }
  // The cheapest pen that shows a cell of this look.
  Look choose(const Look& target, bool blank) const;
  void set_pen(const Look& look) {
    const TerminalScreen::SgrCost& c = known_sgr(s_.pen, look);
    if (c.size <= sizeof c.text)
      out_->append(c.text, c.size);
    else
      *out_ += sgr_parts(s_.pen, look).text();
    pen_changed(s_.pen, look);
    s_.pen = look;
  }

  // The cursor.
  std::string move_string(int row, int col) const;
  void move(int row, int col) {
    *out_ += move_string(row, col);
    s_.row = row;
    s_.col = col;
  }
  void forget_cursor() { s_.row = s_.col = -1; }
  bool at(int row, int col) const { return s_.row == row && s_.col == col; }

  // Cells.
  // What writing a cell costs; the pen changes as writing it would.
  size_t cell_cost(const Shown& cell) {
    Look pen = choose(cell.look, is_blank(cell));
    size_t n = sgr_size(s_.pen, pen);
    pen_changed(s_.pen, pen);
    s_.pen = pen;
    bool line_drawing = (cell.glyph & Shown::kLineDrawing) != 0;
    if (line_drawing != s_.line_drawing) {
      n += line_drawing ? f_->caps.smacs.size() : f_->caps.rmacs.size();
      s_.line_drawing = line_drawing;
    }
    uint32_t g = cell.glyph;
    return n + (line_drawing || g < 0x80 ? 1 : g < 0x800 ? 2 : 3);
  }
  // Writes a cell at the cursor's column; shown (may be null) records it.
  void write_cell(int col, Shown* shown, const Shown& cell);
  Shown erased() const {
    Shown e;
    e.look = Look{Look::kAny, f_->caps.back_colour_erase ? s_.pen.bg : Look::kDefault, 0};
    return e;
  }
  // Writing this column leaves the cursor where it cannot be relied on: the
  // last column (a wrap may be pending).
  bool boundary(int col) const { return col == f_->columns - 1; }

  // Rows.
  void paint_row(int row, Shown* shown, const Shown* want);
  void paint_row_best(int row, Shown* shown, const Shown* want);
  // Rows that moved up or down as a whole are scrolled there. changed says
  // which rows differ; hashes holds each shown row's hash where known
  // (known), and loses those of the rows that move. Returns the rows scrolled
  // (first > last when none).
  std::pair<int, int> scroll_rows(Shown* shown, const Shown* want, const bool* changed,
                                  uint64_t* hashes, bool* known);

  // The scroll region back to the whole screen (which homes the cursor).
  void reset_region(const std::string& bytes) {
    *out_ += bytes;
    s_.top = 0;
    s_.bottom = f_->rows - 1;
    forget_cursor();
  }
  // Gives up what is known of the pen (after sgr0 or a reset).
  void reset_pen() {
    s_.pen = Look{};
    s_.line_drawing = false;
  }
  std::string& out() { return *out_; }

 private:
  void append_glyph(uint32_t glyph);
  size_t row_cost(int row, const Shown* shown, const Shown* want) const;
  std::pair<int, int> try_scroll(Shown* shown, const Shown* want, int k);

  const Frame* f_;
  State s_;
  std::string* out_;
};

Sgr Painter::sgr_parts(const Look& from, const Look& to) const {
  Sgr out;
  if (from == to) return out;
  const TerminalCaps& caps = f_->caps;
  if (!caps.ecma_sgr) {
    // One by one from a reset.
    out.ecma = false;
    out.add(caps.sgr0);
    if (to.attrs & Look::kBold) out.add(caps.bold);
    if (to.attrs & Look::kUnderline) out.add(caps.smul);
    if (to.attrs & Look::kReverse) out.add(caps.rev);
    if (to.fg >= 0) out.add(f_->colour(0, to.fg));
    if (to.bg >= 0) out.add(f_->colour(1, to.bg));
    return out;
  }
  Look cur = from;
  if (resets(from, to)) {
    out.add(caps.sgr_reset);
    cur = Look{};
  }
  struct Attr {
    uint8_t bit;
    const char *on, *off;
  };
  static constexpr Attr kAttrs[] = {
      {Look::kBold, "1", "22"}, {Look::kUnderline, "4", "24"}, {Look::kReverse, "7", "27"}};
  for (const Attr& a : kAttrs) {
    bool want = (to.attrs & a.bit) != 0, have = (cur.attrs & a.bit) != 0;
    if (want && !have) out.add(a.on);
    if (!want && have) out.add(a.off);
  }
  if (to.fg != cur.fg) out.add(to.fg < 0 ? std::string_view("39") : f_->colour(0, to.fg));
  if (to.bg != cur.bg) out.add(to.bg < 0 ? std::string_view("49") : f_->colour(1, to.bg));
  return out;
}

const TerminalScreen::SgrCost& Painter::known_sgr(const Look& from, const Look& to) const {
  static const TerminalScreen::SgrCost kNone{{}, {}, 0, {}};
  if (from == to) return kNone;
  // The painter weighs and writes the same few changes again and again.
  uint32_t h = uint32_t(from.fg) * 0x9E3779B1u ^ uint32_t(from.bg) * 0x85EBCA77u ^
               uint32_t(to.fg) * 0xC2B2AE3Du ^ uint32_t(to.bg) * 0x27D4EB2Fu ^
               uint32_t(from.attrs << 4 | to.attrs) * 0x165667B1u;
  auto& costs = f_->sgr_costs;
  TerminalScreen::SgrCost& c = costs[(h ^ h >> 15) & (costs.size() - 1)];
  if (c.size == UINT32_MAX || !(c.from == from) || !(c.to == to)) {
    Sgr parts = sgr_parts(from, to);
    c.from = from;
    c.to = to;
    c.size = uint32_t(parts.size());
    if (c.size <= sizeof c.text) {
      std::string text = parts.text();
      std::copy(text.begin(), text.end(), c.text);
    }
  }
  return c;
}

Look Painter::choose(const Look& target, bool blank) const {
  const Look& pen = s_.pen;
  Look direct = target;
  if (blank) direct.fg = pen.fg;
  if (!f_->swap_colours || target.bg < 0 || (target.attrs & (Look::kBold | Look::kReverse)))
    return direct;
  Look swapped{target.bg, target.fg, uint8_t(target.attrs | Look::kReverse)};
  if (blank) {
    if (pen.bg < 0) return direct;
    swapped.bg = pen.bg;
  } else if (target.fg < 0) {
    return direct;
  }
  if (pen == direct) return direct;
  return sgr_size(pen, swapped) < sgr_size(pen, direct) ? swapped : direct;
}

std::string Painter::move_string(int row, int col) const {
  const TerminalCaps& caps = f_->caps;
  if (at(row, col)) return {};
  std::string best = caps.cup(row, col);
  auto consider = [&best](std::string s) {
    if (!s.empty() && s.size() < best.size()) best = std::move(s);
  };
  if (row == 0 && col == 0) consider(caps.home);
  if (s_.row < 0) return best;
  if (s_.row == row) {
    consider(col > s_.col ? caps.cuf(col - s_.col) : caps.cub(s_.col - col));
    consider(caps.hpa(col));
    if (caps.cr == "\r") consider(col == 0 ? caps.cr : caps.cr + caps.cuf(col));
  } else if (s_.col == col) {
    consider(caps.vpa(row));
    // Cursor down stops at the scroll region's bottom margin when it starts
    // on or above it, inside the region or not; cursor up at the top margin
    // when it starts on or below it (xterm, tmux and the VT100 alike).
    const bool region_known = s_.top >= 0 && s_.bottom >= 0;
    if (region_known && row > s_.row && !(s_.row <= s_.bottom && row > s_.bottom))
      consider(caps.cud(row - s_.row));
    if (region_known && row < s_.row && !(s_.row >= s_.top && row < s_.top))
      consider(caps.cuu(s_.row - row));
  }
  // A line feed moves down unless it stands at the bottom of the scroll
  // region (where it would scroll) or of the screen.
  if (row == s_.row + 1 && caps.cr == "\r" && caps.line_feed_moves_down() && s_.bottom >= 0 &&
      s_.row != s_.bottom && s_.row < f_->rows - 1)
    consider(col == 0 ? std::string("\r\n") : "\r\n" + caps.cuf(col));
  return best;
}

void Painter::append_glyph(uint32_t glyph) {
  const TerminalCaps& caps = f_->caps;
  bool line_drawing = (glyph & Shown::kLineDrawing) != 0;
  if (line_drawing != s_.line_drawing) {
    *out_ += line_drawing ? caps.smacs : caps.rmacs;
    s_.line_drawing = line_drawing;
  }
  if (line_drawing)
    out_->push_back(char(glyph & 0xFF));
  else
    append_utf8(*out_, glyph);
}

void Painter::write_cell(int col, Shown* shown, const Shown& cell) {
  set_pen(choose(cell.look, is_blank(cell)));
  append_glyph(cell.glyph);
  if (shown) shown[col] = canonical(Shown{cell.glyph, s_.pen});
  if (boundary(col))
    forget_cursor();
  else
    s_.col = col + 1;
}

void Painter::paint_row(int row, Shown* shown, const Shown* want) {
  const int width = f_->columns;
  const TerminalCaps& caps = f_->caps;
  // The last cell of the screen is left alone where writing it scrolls.
  const int end = (row == f_->rows - 1 && caps.last_cell_scrolls) ? width - 1 : width;
  auto changed = [&](int i) { return !(shown[i] == want[i]); };
  auto next_changed = [&](int from) {
    while (from < end && !changed(from)) ++from;
    return from;
  };
  std::string scratch, best_bytes;
  int c = next_changed(0);
  while (c < end) {
    // To the cell: a move, or the unchanged cells before it written again
    // when that costs no more.
    if (!at(row, c)) {
      bool written = false;
      if (s_.row == row && s_.col >= 0 && s_.col < c && c - s_.col <= 8) {
        // What writing them costs, the pen changing as it would.
        Painter gap = *this;
        size_t cost = 0;
        bool ok = true;
        for (int i = s_.col; i < c && ok; ++i) {
          if (boundary(i)) ok = false;
          cost += gap.cell_cost(want[i]);
        }
        if (ok && cost <= move_string(row, c).size()) {
          for (int i = s_.col; i < c; ++i) write_cell(i, nullptr, want[i]);
          written = true;
        }
      }
      if (!written) move(row, c);
    }
    const Shown& cell = want[c];
    // The run of cells alike from here, up to the last of them that changes.
    int run = 1;
    while (c + run < end && !boundary(c + run - 1) && want[c + run] == cell) ++run;
    int last = run;
    while (last > 1 && !changed(c + last - 1)) --last;
    const int after = next_changed(c + last);
    if (last == 1) {
      // One cell: written as it is.
      write_cell(c, shown, cell);
      c = after;
      continue;
    }
    auto total = [&](const Painter& t, const std::string& bytes) {
      return bytes.size() + (after < end ? t.move_string(row, after).size() : 0);
    };

    // Written one by one.
    Painter best = trial(best_bytes);
    for (int i = 0; i < last; ++i) best.write_cell(c + i, nullptr, want[c + i]);
    size_t best_cost = total(best, best_bytes);
    int covered = last;
    // One character and its repetitions.
    if (last >= 2 &&
        (cell.glyph < 0x80 || (cell.glyph & Shown::kLineDrawing) || caps.repeat_any_glyph)) {
      std::string rep = caps.repeat_last(last - 1);
      if (!rep.empty()) {
        Painter t = trial(scratch);
        t.write_cell(c, nullptr, cell);
        t.out() += rep;
        if (t.boundary(c + last - 1))
          t.forget_cursor();
        else
          t.s_.col = c + last;
        if (total(t, scratch) < best_cost) {
          best_cost = total(t, scratch);
          best = t;
          best_bytes = scratch;
        }
      }
    }
    // Erased in the colour of a blank run, the cursor staying.
    if (is_blank(cell) && (caps.back_colour_erase || cell.look.bg == Look::kDefault)) {
      Painter t = trial(scratch);
      t.set_pen(Look{t.s_.pen.fg, caps.back_colour_erase ? cell.look.bg : t.s_.pen.bg, 0});
      bool line = c + run == width && !caps.el.empty();
      std::string erase = line ? caps.el : caps.ech(last);
      if (!erase.empty() && t.erased() == cell) {
        t.out() += erase;
        if (total(t, scratch) < best_cost) {
          best_cost = total(t, scratch);
          best = t;
          best_bytes = scratch;
          covered = line ? width - c : last;
        }
      }
    }
    best.out_ = &best_bytes;
    commit(best);
    for (int i = 0; i < covered; ++i) shown[c + i] = want[c + i];
    c = next_changed(c + covered);
  }
}

size_t Painter::row_cost(int row, const Shown* shown, const Shown* want) const {
  std::string scratch;
  Painter t = trial(scratch);
  t.forget_cursor();
  Shown* copy = f_->scratch.cost_row.data();
  std::copy(shown, shown + f_->columns, copy);
  t.paint_row(row, copy, want);
  return scratch.size();
}

void Painter::paint_row_best(int row, Shown* shown, const Shown* want) {
  const int width = f_->columns;
  const TerminalCaps& caps = f_->caps;
  int a = 0, b = width - 1;
  while (a < width && shown[a] == want[a]) ++a;
  if (a == width) return;
  while (b > a && shown[b] == want[b]) --b;
  Shown* copy = f_->scratch.trial_row.data();
  Shown* best_row = f_->scratch.best_row.data();
  std::string scratch, best_bytes;
  Painter best = trial(best_bytes);
  std::copy(shown, shown + width, best_row);
  best.paint_row(row, best_row, want);
  // The text from a on moved right (inserted characters) or left (deleted
  // ones): the terminal moves it, with the cells at the row's end, and what
  // is left differs less.
  if (b - a >= 2 && !caps.ich(1).empty() && !caps.dch(1).empty()) {
    // The glyphs alone first: a shift that brings too few of them where they
    // belong brings too few cells. Blank cells count for nothing.
    uint32_t* wg = f_->scratch.want_glyphs.data();
    uint32_t* sg = f_->scratch.shown_glyphs.data();
    for (int i = 0; i < width; ++i) {
      wg[i] = is_blank(want[i]) ? kNoGlyph : want[i].glyph;
      sg[i] = shown[i].glyph;
    }
    for (int k = 1; k <= std::min(kMaxShift, b - a); ++k) {
      for (bool insert : {true, false}) {
        // tmux clears only as many of the inserted cells as there are cells
        // it moves right, so more inserted than moved would leave old ones.
        if (insert && a + 2 * k > width) continue;
        // Worth trying where the shift brings written cells where they belong.
        int lo = insert ? a + k : a, hi = insert ? b : std::min(b, width - 1 - k);
        int glyphs = 0;
        for (int i = lo; i <= hi; ++i) glyphs += wg[i] == sg[insert ? i - k : i + k];
        if (glyphs < 2 || glyphs * 3 < (b - a + 1)) continue;
        int matches = 0;
        for (int i = a; i <= b; ++i) {
          int from = insert ? i - k : i + k;
          if (from >= a && from < width && !is_blank(want[i]) && want[i] == shown[from]) ++matches;
        }
        if (matches < 2 || matches * 3 < (b - a + 1)) continue;
        Painter t = trial(scratch);
        // Some terminals insert and delete only inside the scroll region.
        if (row < t.s_.top || row > t.s_.bottom) t.reset_region(caps.csr_reset(f_->rows));
        // The terminal fills with the background; no reverse video then.
        if (t.s_.pen.attrs & Look::kReverse)
          t.set_pen(Look{t.s_.pen.fg, t.s_.pen.bg, uint8_t(t.s_.pen.attrs & ~Look::kReverse)});
        t.move(row, a);
        t.out() += insert ? caps.ich(k) : caps.dch(k);
        std::copy(shown, shown + width, copy);
        Shown fill = t.erased();
        if (insert) {
          for (int i = width - 1; i >= a + k; --i) copy[i] = copy[i - k];
          for (int i = a; i < a + k; ++i) copy[i] = fill;
        } else {
          for (int i = a; i < width - k; ++i) copy[i] = copy[i + k];
          for (int i = width - k; i < width; ++i) copy[i] = fill;
        }
        if (scratch.size() >= best_bytes.size()) continue;
        t.paint_row(row, copy, want);
        if (scratch.size() < best_bytes.size()) {
          best = t;
          best_bytes = scratch;
          std::copy(copy, copy + width, best_row);
        }
      }
    }
  }
  best.out_ = &best_bytes;
  commit(best);
  std::copy(best_row, best_row + width, shown);
}

uint64_t row_hash(const Shown* row, int width) {
  // Two lanes, so that the multiplications need not wait for each other.
  uint64_t h1 = 0x9E3779B97F4A7C15ull, h2 = 0xC2B2AE3D27D4EB4Full;
  constexpr uint64_t kOdd1 = 0xFF51AFD7ED558CCDull, kOdd2 = 0xC4CEB9FE1A85EC53ull;
  for (int i = 0; i < width; ++i) {
    const Shown& c = row[i];
    h1 = (h1 ^ (uint64_t(c.glyph) | uint64_t(uint32_t(c.look.fg)) << 32)) * kOdd1;
    h2 = (h2 ^ (uint64_t(uint32_t(c.look.bg)) | uint64_t(c.look.attrs) << 32)) * kOdd2;
  }
  return h1 ^ (h2 >> 29 | h2 << 35);
}

std::pair<int, int> Painter::try_scroll(Shown* shown, const Shown* want, int k) {
  const TerminalCaps& caps = f_->caps;
  const int width = f_->columns, height = f_->rows;
  const int n = k > 0 ? k : -k;
  auto row_of = [width](const Shown* base, int r) { return base + size_t(r) * size_t(width); };
  // The rows that the shift brings where they belong.
  int first = -1, last = -1;
  for (int r = 0; r < height; ++r) {
    int from = r + k;
    if (from < 0 || from >= height) continue;
    if (std::equal(row_of(want, r), row_of(want, r) + width, row_of(shown, from)) &&
        !std::equal(row_of(want, r), row_of(want, r) + width, row_of(shown, r))) {
      if (first < 0) first = r;
      last = r;
    }
  }
  if (first < 0) return {0, -1};
  // The scroll region: the sources and targets of those rows.
  int top = k > 0 ? first : first + k;
  int bottom = k > 0 ? last + k : last;

  // What the region costs as it is, and scrolled with the exposed rows in a
  // fill colour (the pen's, or the commonest of the exposed rows' wants).
  struct Plan {
    size_t cost = SIZE_MAX;
    int top = 0, bottom = 0;
    int32_t fill = 0;
  };
  Shown* fill_row = f_->scratch.fill_row.data();
  // What painting a row costs depends on what it holds before (its own
  // cells, those of the row the scroll brings, or the fill), the pen and the
  // line-drawing set: the regions tried share most of their rows.
  enum Base { Own, Shifted, Filled };
  struct Known {
    int row;
    Base base;
    Look pen;
    bool line_drawing;
    size_t cost;
  };
  std::vector<Known> known;
  auto cost_of = [&](const Painter& p, int r, Base base, const Shown* before) {
    for (const Known& e : known)
      if (e.row == r && e.base == base && e.pen == p.s_.pen && e.line_drawing == p.s_.line_drawing)
        return e.cost;
    size_t c = p.row_cost(r, before, row_of(want, r));
    known.push_back({r, base, p.s_.pen, p.s_.line_drawing, c});
    return c;
  };
  // What scrolling the region costs, or SIZE_MAX where it cannot, or where
  // it costs limit or more (the rows past that point are not weighed).
  auto scrolled_cost = [&](int t, int b, int32_t fill_bg, std::string* bytes, Painter* done,
                           size_t limit) {
    if (b - t + 1 <= n) return SIZE_MAX;
    std::string scratch;
    Painter p = trial(scratch);
    if (caps.back_colour_erase)
      p.set_pen(Look{p.s_.pen.fg, fill_bg, 0});
    else if (p.s_.pen.attrs)
      p.set_pen(Look{p.s_.pen.fg, p.s_.pen.bg, 0});
    if (p.s_.top != t || p.s_.bottom != b) {
      p.out() += caps.csr(t, b);
      p.s_.top = t;
      p.s_.bottom = b;
      p.forget_cursor();
    }
    std::string op = k > 0 ? caps.scroll_up(n) : caps.scroll_down(n);
    if (op.empty()) {
      std::string lines = k > 0 ? caps.dl(n) : caps.il(n);
      if (!lines.empty()) {
        p.move(t, 0);
        op = lines;
      } else {
        const std::string& one = k > 0 ? caps.index() : caps.reverse_index();
        if (one.empty()) return SIZE_MAX;
        p.move(k > 0 ? b : t, 0);
        for (int i = 0; i < n; ++i) op += one;
      }
    }
    p.out() += op;
    p.forget_cursor();
    Shown fill = p.erased();
    for (int i = 0; i < width; ++i) fill_row[i] = fill;
    size_t cost = scratch.size();
    for (int r = t; r <= b; ++r) {
      int from = r + k;
      if (from >= t && from <= b)
        cost += cost_of(p, r, Shifted, row_of(shown, from));
      else
        cost += cost_of(p, r, Filled, fill_row);
      if (cost >= limit) return SIZE_MAX;
    }
    if (bytes) *bytes = scratch;
    if (done) *done = p;
    return cost;
  };
  // What painting the region as it is costs, up to the point where it
  // costs more than limit.
  auto plain_cost = [&](int t, int b, size_t limit) {
    size_t cost = 0;
    for (int r = t; r <= b && cost <= limit; ++r) cost += cost_of(*this, r, Own, row_of(shown, r));
    return cost;
  };
  auto fills = [&](int t, int b) {
    // The pen's background and the commonest background of the rows that
    // the scroll leaves blank.
    std::vector<int32_t> options{s_.pen.bg};
    if (!caps.back_colour_erase) return options;
    std::vector<std::pair<int32_t, int>> counts;
    int e0 = k > 0 ? b - n + 1 : t, e1 = k > 0 ? b : t + n - 1;
    for (int r = std::max(e0, 0); r <= e1 && r < height; ++r) {
      const Shown* row = row_of(want, r);
      for (int i = 0; i < width; ++i) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& e) { return e.first == row[i].look.bg; });
        if (it == counts.end())
          counts.push_back({row[i].look.bg, 1});
        else
          ++it->second;
      }
    }
    auto common = std::max_element(counts.begin(), counts.end(), [](const auto& x, const auto& y) {
      return x.second < y.second;
    });
    if (common != counts.end() && common->first != s_.pen.bg) options.push_back(common->first);
    return options;
  };
  // The cheapest fill for the region, where it costs less than limit.
  auto best_for = [&](int t, int b, size_t limit) {
    Plan plan;
    for (int32_t fill : fills(t, b)) {
      size_t c = scrolled_cost(t, b, fill, nullptr, nullptr, std::min(limit, plan.cost));
      if (c < plan.cost) plan = Plan{c, t, b, fill};
    }
    return plan;
  };
  Plan plan = best_for(top, bottom, SIZE_MAX);
  // A row more at either end of the region, while that pays.
  for (int step = 0; step < 4; ++step) {
    bool grew = false;
    for (int dt : {-1, 0}) {
      int t = plan.top + dt, b = plan.bottom + (dt == 0 ? 1 : 0);
      if (t < 0 || b >= height) continue;
      size_t outside = dt < 0 ? cost_of(*this, t, Own, row_of(shown, t))
                              : cost_of(*this, b, Own, row_of(shown, b));
      Plan wider = best_for(t, b, plan.cost + outside);
      if (wider.cost < plan.cost + outside) {
        plan = wider;
        grew = true;
      }
    }
    if (!grew) break;
  }
  if (plan.cost == SIZE_MAX || plan.cost >= plain_cost(plan.top, plan.bottom, plan.cost))
    return {0, -1};

  std::string bytes;
  Painter done = *this;
  scrolled_cost(plan.top, plan.bottom, plan.fill, &bytes, &done, SIZE_MAX);
  done.out_ = &bytes;
  commit(done);
  // The region moved on the terminal: so it does here.
  Shown fill = erased();
  std::vector<Shown> moved(size_t(plan.bottom - plan.top + 1) * size_t(width), fill);
  for (int r = plan.top; r <= plan.bottom; ++r) {
    int from = r + k;
    if (from >= plan.top && from <= plan.bottom)
      std::copy(row_of(shown, from), row_of(shown, from) + width,
                moved.begin() + ptrdiff_t(r - plan.top) * width);
  }
  std::copy(moved.begin(), moved.end(), shown + size_t(plan.top) * size_t(width));
  return {plan.top, plan.bottom};
}

std::pair<int, int> Painter::scroll_rows(Shown* shown, const Shown* want, const bool* changed,
                                         uint64_t* hashes, bool* known) {
  const int width = f_->columns, height = f_->rows;
  if (!f_->caps.has_scroll_region() || height < 3) return {0, -1};
  // Rows that stay need no hash of what they will show: it is what they show.
  uint64_t hw[256];
  for (int r = 0; r < height; ++r) {
    if (!known[r]) {
      hashes[r] = row_hash(shown + size_t(r) * width, width);
      known[r] = true;
    }
    hw[r] = changed[r] ? row_hash(want + size_t(r) * width, width) : hashes[r];
  }
  const uint64_t* hs = hashes;
  // Each changed row votes for the shifts that would bring it (rows that
  // stand more than once, such as blank ones, say nothing).
  int votes[512] = {};
  for (int r = 0; r < height; ++r) {
    if (!changed[r] || hw[r] == hs[r]) continue;
    if (std::count(hw, hw + height, hw[r]) > 1) continue;
    for (int from = 0; from < height; ++from)
      if (from != r && hs[from] == hw[r]) ++votes[from - r + 255];
  }
  for (int round = 0; round < 2; ++round) {
    int best = 0, k = 0;
    for (int i = 0; i < 512; ++i) {
      int shift = i - 255;
      if (votes[i] > best || (votes[i] == best && best > 0 && std::abs(shift) < std::abs(k))) {
        best = votes[i];
        k = shift;
      }
    }
    if (best == 0) return {0, -1};
    votes[k + 255] = 0;
    auto region = try_scroll(shown, want, k);
    if (region.first <= region.second) {
      for (int r = region.first; r <= region.second; ++r) known[r] = false;
      return region;
    }
  }
  return {0, -1};
}

}  // namespace

Shown canonical(Shown cell) {
  Look& l = cell.look;
  if ((l.attrs & Look::kReverse) && l.fg >= 0 && l.bg >= 0 && !(l.attrs & Look::kBold)) {
    std::swap(l.fg, l.bg);
    l.attrs &= uint8_t(~Look::kReverse);
  }
  if (cell.glyph == ' ' && !(l.attrs & Look::kUnderline)) {
    // Bold shows in the glyph only; a blank shows its background only.
    l.attrs &= uint8_t(~Look::kBold);
    if (!(l.attrs & Look::kReverse)) l.fg = Look::kAny;
  }
  return cell;
}

TerminalScreen::~TerminalScreen() {
  stop();
}

bool TerminalScreen::start(int in_fd, int out_fd, const char* term, bool utf8) {
  if (active_) return true;
  if (!caps_.load(term)) return false;
  in_fd_ = in_fd;
  out_fd_ = out_fd;
  utf8_ = utf8;
  if (caps_.colours >= 0x1000000)
    depth_ = ColourDepth::Direct;
  else if (caps_.colours >= 256)
    depth_ = ColourDepth::Palette256;
  else if (caps_.colours >= 16)
    depth_ = ColourDepth::Sixteen;
  else if (caps_.colours >= 8)
    depth_ = ColourDepth::Eight;
  else
    depth_ = ColourDepth::Mono;
  for (int b = 0; b < 256; ++b) {
    uint8_t byte = uint8_t(b);
    if (utf8) {
      glyphs_[b] = cp437_glyph(byte);
    } else if (char letter = cp437_line_drawing(byte); letter && caps_.acs[uint8_t(letter)]) {
      glyphs_[b] = Shown::kLineDrawing | uint8_t(caps_.acs[uint8_t(letter)]);
    } else {
      glyphs_[b] = uint8_t(cp437_ascii(byte));
    }
  }
  take_pairs();
  want_known_ = false;
  for (auto& codes : colour_codes_)
    for (std::string& c : codes) c.clear();
  for (auto& codes : direct_codes_) codes.clear();
  sgr_costs_.assign(kSgrCosts, SgrCost{});
  int tty = isatty(out_fd) ? out_fd : in_fd;
  have_modes_ = tcgetattr(tty, &saved_modes_) == 0;
  raw_modes();
  state_ = PaintState{};
  repaint_all_ = true;
  cursor_visible_ = true;
  active_ = true;
  suspended_ = false;
  restore_bytes_ = leave_bytes(true);
  // The modes go out with the first frame.
  out_ = enter_bytes();
  return true;
}

std::string TerminalScreen::enter_bytes() const {
  std::string s = caps_.smcup;
  if (!utf8_) s += caps_.enacs;
  s += kAltSendsEscOn;
  s += kKeyModesOn;
  // Keypad transmit mode, so that the keypad's Enter comes as its own key
  // (ESC O M) rather than as a line feed, which reads as Ctrl-Enter.
  s += caps_.smkx;
  if (!cursor_visible_) s += caps_.civis;
  return s;
}

std::string TerminalScreen::leave_bytes(bool at_exit) const {
  std::string s = caps_.sgr0;
  if (!utf8_) s += caps_.rmacs;
  s += caps_.csr_reset(rows_);
  if (!has_alternate_screen()) {
    // The frame cannot be taken back: at the end it is cleared away, for a
    // stop the shell goes on below it.
    s += at_exit ? (caps_.clear.empty() ? caps_.cup(0, 0) + caps_.ed : caps_.clear)
                 : caps_.cup(rows_ - 1, 0) + "\r\n";
  }
  s += caps_.cnorm;
  s += caps_.rmkx;
  s += kKeyModesOff;
  s += kAltSendsEscOff;
  s += caps_.rmcup;
  return s;
}

void TerminalScreen::raw_modes() {
  if (!have_modes_) return;
  termios raw = saved_modes_;
  raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // Output as it is: a line feed only moves down.
  raw.c_oflag &= ~tcflag_t(OPOST);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(isatty(out_fd_) ? out_fd_ : in_fd_, TCSADRAIN, &raw);
}

void TerminalScreen::restore_modes() {
  if (have_modes_) tcsetattr(isatty(out_fd_) ? out_fd_ : in_fd_, TCSADRAIN, &saved_modes_);
}

void TerminalScreen::flush() {
  if (out_.empty()) return;
  (void)posix::write_all(out_fd_, out_.data(), out_.size());
  out_.clear();
}

void TerminalScreen::stop() {
  if (!active_) return;
  if (!suspended_) {
    out_ += leave_bytes(true);
    flush();
    restore_modes();
  }
  out_.clear();
  active_ = false;
  suspended_ = false;
  shown_.clear();
}

void TerminalScreen::suspend() {
  if (!active_ || suspended_) return;
  out_ += leave_bytes(false);
  flush();
  restore_modes();
  suspended_ = true;
}

void TerminalScreen::resume() {
  if (!active_ || !suspended_) return;
  suspended_ = false;
  raw_modes();
  out_ += enter_bytes();
  // Whatever happened meanwhile, the whole picture is drawn again.
  repaint_all_ = true;
  state_ = PaintState{};
}

void TerminalScreen::set_pairs(ColourPairs pairs) {
  pairs_ = std::move(pairs);
  take_pairs();
}

void TerminalScreen::take_pairs() {
  if (depth_ == ColourDepth::Eight || depth_ == ColourDepth::Sixteen)
    pair_looks_ = pair_looks(depth_, pairs_, caps_.bold_with_colours);
  own_.fill(false);
  for (uint8_t a : pairs_.own) own_[a] = true;
  for (const auto& group : pairs_.specified)
    for (uint8_t a : group) own_[a] = false;
  for (bool& known : look_known_) known = false;
  want_known_ = false;
}

void TerminalScreen::set_bright_background(bool bright) {
  if (bright == bright_background_) return;
  bright_background_ = bright;
  for (bool& known : look_known_) known = false;
  want_known_ = false;
}

void TerminalScreen::set_cursor_visible(bool visible) {
  cursor_visible_ = visible;
  if (active_ && !suspended_) out_ += visible ? caps_.cnorm : caps_.civis;
}

const Look& TerminalScreen::look(uint8_t attr) {
  Look& l = looks_[attr];
  if (look_known_[attr]) return l;
  look_known_[attr] = true;
  l = Look{};
  hidden_[attr] = false;
  if (depth_ == ColourDepth::Mono) {
    MonoLook m = mono_look(attr);
    hidden_[attr] = m.hidden;
    l.attrs = uint8_t((m.bold ? Look::kBold : 0) | (m.reverse ? Look::kReverse : 0) |
                      (m.underline ? Look::kUnderline : 0));
    return l;
  }
  // Bit 7 is a bright background, never blinking; with bright backgrounds
  // off it is simply dropped.
  const uint8_t pair = bright_background_ ? attr : uint8_t(attr & 0x7F);
  uint8_t fg = pair & 15, bg = pair >> 4;
  int32_t tfg = int32_t(terminal_colour(fg, depth_));
  int32_t tbg = int32_t(terminal_colour(bg, depth_));
  if (depth_ == ColourDepth::Eight || depth_ == ColourDepth::Sixteen) {
    const PairLook& p = pair_looks_[pair];
    tfg = p.fg;
    tbg = p.bg;
    if (p.bold) l.attrs |= Look::kBold;
  } else if (own_[pair]) {
    // The program's own colours: the sixteen of the terminal, which cost
    // fewer bytes, where they read as well as legible text must.
    constexpr double kReadable = 3.0;
    uint8_t ansi = pc_to_ansi(fg);
    if (contrast_ratio(xterm256_rgb(ansi), shown_rgb(bg, depth_)) >= kReadable) tfg = ansi;
  }
  l.fg = tfg;
  l.bg = tbg;
  return l;
}

Shown TerminalScreen::target(platform::Cell cell) {
  const Look& l = look(cell.attr);
  // A full block shows its own colour and nothing of the background: in
  // eight colours a bright one stays bold on the dark form of itself (the
  // download bar's and the lamp's light red on red) rather than taking the
  // contrasting colour that keeps text readable.
  constexpr uint8_t kFullBlock = 0xDB;
  if (cell.ch == kFullBlock && depth_ == ColourDepth::Eight && (cell.attr & 8)) {
    Look block = l;
    block.fg = int32_t(terminal_colour(uint8_t(cell.attr & 15), depth_));
    block.attrs |= Look::kBold;
    return canonical(Shown{glyphs_[cell.ch], block});
  }
  return canonical(Shown{hidden_[cell.attr] ? uint32_t(' ') : glyphs_[cell.ch], l});
}

void TerminalScreen::paint(const std::vector<Shown>& want) {
  Frame frame{caps_,
              columns_,
              rows_,
              depth_,
              caps_.ecma_sgr && caps_.sgr_off_codes && caps_.colours > 0,
              caps_.ecma_sgr && caps_.reverse_with_colours && caps_.colours > 0,
              colour_codes_,
              direct_codes_,
              sgr_costs_,
              scratch_};
  if (!repaint_all_ && shown_.size() == want.size()) {
    auto row_at = [&](const std::vector<Shown>& cells, int r) {
      return cells.data() + size_t(r) * size_t(columns_);
    };
    bool changed[256];
    bool any = false;
    for (int r = 0; r < rows_; ++r) {
      changed[r] = !settled_[size_t(r)] &&
                   !std::equal(row_at(want, r), row_at(want, r) + columns_, row_at(shown_, r));
      any = any || changed[r];
      settled_[size_t(r)] = !changed[r];
    }
    if (!any) return;
    Painter painter(frame, state_, out_);
    auto [top, bottom] = painter.scroll_rows(shown_.data(), want.data(), changed,
                                             row_hashes_.data(), hash_known_.data());
    for (int r = 0; r < rows_; ++r) {
      if (!changed[r] && (r < top || r > bottom)) continue;
      size_t at = size_t(r) * size_t(columns_);
      painter.paint_row_best(r, shown_.data() + at, want.data() + at);
      hash_known_[size_t(r)] = false;
      settled_[size_t(r)] =
          std::equal(row_at(want, r), row_at(want, r) + columns_, row_at(shown_, r));
    }
    state_ = painter.state();
    return;
  }
  // The whole picture: the screen cleared in a colour, then every cell that
  // differs from it. The colour is the one of those most common in the
  // picture that costs least.
  auto paint_all = [&](int32_t fill, PaintState& state, std::string& out,
                       std::vector<Shown>& shown) {
    Painter painter(frame, state, out);
    painter.out() += caps_.sgr0;
    if (!utf8_) painter.out() += caps_.rmacs;
    painter.reset_pen();
    if (state.top < 0) painter.reset_region(caps_.csr_reset(rows_));
    painter.set_pen(Look{Look::kDefault, fill, 0});
    painter.out() += caps_.clear.empty() ? caps_.cup(0, 0) + caps_.ed : caps_.clear;
    painter.forget_cursor();
    painter.move(0, 0);
    shown.assign(want.size(), painter.erased());
    for (int r = 0; r < rows_; ++r) {
      size_t at = size_t(r) * size_t(columns_);
      painter.paint_row_best(r, shown.data() + at, want.data() + at);
    }
    state = painter.state();
  };
  std::vector<std::pair<int32_t, size_t>> counts{{Look::kDefault, 0}};
  if (caps_.back_colour_erase) {
    for (const Shown& c : want) {
      auto it = std::find_if(counts.begin(), counts.end(),
                             [&](const auto& e) { return e.first == c.look.bg; });
      if (it == counts.end())
        counts.push_back({c.look.bg, 1});
      else
        ++it->second;
    }
    std::sort(counts.begin(), counts.end(),
              [](const auto& x, const auto& y) { return x.second > y.second; });
    if (counts.size() > 3) counts.resize(3);
  }
  int32_t best_fill = Look::kDefault;
  size_t best = SIZE_MAX;
  if (counts.size() > 1) {
    for (const auto& [fill, count] : counts) {
      PaintState state = state_;
      std::string bytes;
      std::vector<Shown> shown;
      paint_all(fill, state, bytes, shown);
      if (bytes.size() < best) {
        best = bytes.size();
        best_fill = fill;
      }
    }
  } else {
    best_fill = counts.front().first;
  }
  paint_all(best_fill, state_, out_, shown_);
  repaint_all_ = false;
  std::fill(hash_known_.begin(), hash_known_.end(), false);
  for (int r = 0; r < rows_; ++r) {
    const Shown* w = want.data() + size_t(r) * size_t(columns_);
    settled_[size_t(r)] = std::equal(w, w + columns_, shown_.data() + size_t(r) * size_t(columns_));
  }
}

bool TerminalScreen::show(const platform::Cell* grid, int columns, int rows) {
  if (!active_ || suspended_) return false;
  // The cells as the terminal is to show them; only those that changed
  // since the last frame are worked out again.
  const size_t cells = size_t(columns) * size_t(rows);
  const bool same_layout = want_known_ && want_.size() == size_t(columns_) * size_t(rows_) &&
                           grid_columns_ == columns && last_grid_.size() == cells;
  if (!same_layout) {
    settled_.fill(false);
    want_.assign(size_t(columns_) * size_t(rows_), canonical(Shown{}));
    last_grid_.assign(grid, grid + cells);
    grid_columns_ = columns;
  }
  for (int r = 0; r < std::min(rows, rows_); ++r) {
    const platform::Cell* in = grid + size_t(r) * size_t(columns);
    platform::Cell* last = last_grid_.data() + size_t(r) * size_t(columns);
    if (same_layout && std::equal(in, in + columns, last)) continue;
    Shown* w = want_.data() + size_t(r) * size_t(columns_);
    for (int c = 0; c < std::min(columns, columns_); ++c) w[c] = target(in[c]);
    std::copy(in, in + columns, last);
    settled_[size_t(r)] = false;
  }
  want_known_ = true;
  size_t pending = out_.size();
  paint(want_);
  bool sent = out_.size() > pending;
  flush();
  return sent;
}

void TerminalScreen::show_notice(std::string_view text) {
  if (!active_ || suspended_) return;
  want_known_ = false;
  settled_.fill(false);
  want_.assign(size_t(columns_) * size_t(rows_), canonical(Shown{}));
  for (size_t i = 0; i < text.size() && i < size_t(columns_); ++i)
    want_[i] = canonical(Shown{uint8_t(text[i]), Look{}});
  paint(want_);
  flush();
}

void TerminalScreen::resize(int columns, int rows) {
  columns_ = std::clamp(columns, 1, 255);
  rows_ = std::clamp(rows, 1, 255);
  repaint_all_ = true;
  want_known_ = false;
  // Terminals put the scroll region back to the whole screen on a resize;
  // the next frame makes sure of it.
  state_.top = state_.bottom = -1;
  state_.row = state_.col = -1;
  if (active_) restore_bytes_ = leave_bytes(true);
}

}  // namespace brimo::terminal
