#include "editor/redraw.hh"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "codepage/cp437.hh"

namespace brimo {

using namespace std::string_view_literals;

namespace {

constexpr TextRun kMenuKeys[] = {
    {ColourRole::DialogText, " "},    {ColourRole::DialogKey, "R"},
    {ColourRole::DialogText, "un "},  {ColourRole::DialogKey, "L"},
    {ColourRole::DialogText, "oad "}, {ColourRole::DialogKey, "S"},
    {ColourRole::DialogText, "ave "}, {ColourRole::DialogKey, "Q"},
    {ColourRole::DialogText, "uit"},
};
constexpr TextRun kMenuTitle[] = {{ColourRole::TitleText, "BASIC Brimo "}};
// The menu line's cells other than the spaces between its two parts.
constexpr int kMenuFixedCells = 19 + 12;

constexpr uint8_t kLeftArrow = 27;
constexpr uint8_t kRightArrow = 26;

// One text row being assembled: the left margin, window_width text cells and
// the right margin.
class RowBuilder {
 public:
  // With roles (assist mode), a cell that is neither the cursor nor selected
  // takes the colour of its position's syntax role instead of EditText.
  RowBuilder(const Editor& editor, const Screen& screen, const SyntaxRole* roles)
      : state_(editor.state),
        edit_text_(screen.colour(ColourRole::EditText)),
        edit_cursor_(screen.colour(ColourRole::EditCursor)),
        edit_selection_(screen.colour(ColourRole::EditSelection)),
        edit_arrow_(screen.colour(ColourRole::EditArrow)),
        selection_lo_(std::min(state_.cursor, state_.anchor)),
        selection_hi_(std::max(state_.cursor, state_.anchor)),
        roles_(roles),
        syntax_(screen.syntax()) {}

  void clear() {
    std::fill(cells_.begin(), cells_.begin() + state_.window_width + 2, Cell{' ', edit_text_});
    column = 0;
    line_attr_ = 0;
  }
  // The colour of the row's line, its own cells only (0: its usual ones).
  void colour_line(uint8_t attr) { line_attr_ = attr; }
  // A glyph in the left margin, over an arrow.
  void mark_margin(uint8_t glyph, uint8_t attr) { cells_[0] = Cell{glyph, attr}; }

  // Puts one cell for text position q at the current display column.
  void render_cell(uint8_t ch, uint16_t q) {
    uint8_t attr = 0;
    bool marked = false;  // the cursor or the selection: attr holds its colour
    if (state_.selection_count != 0) {
      if (selection_lo_ <= q && q < selection_hi_) {
        attr = edit_selection_;
        marked = true;
        cursor_drawn = true;
      }
    } else if (q == state_.cursor && !cursor_drawn) {
      attr = edit_cursor_;
      marked = true;
      cursor_drawn = true;
    }
    if (column < state_.left_column) {
      cells_[0] = Cell{kLeftArrow, edit_arrow_};
    } else if (column - state_.left_column >= state_.window_width) {
      cells_[state_.window_width + 1] = Cell{kRightArrow, edit_arrow_};
    } else {
      if (!marked) attr = line_attr_ ? line_attr_ : roles_ ? syntax_.attr(roles_[q]) : edit_text_;
      cells_[column - state_.left_column + 1] = Cell{ch, attr};
    }
    ++column;
  }

  // Whether the cells from here on can only land in the right margin.
  bool beyond_right_edge() const { return column >= state_.left_column + state_.window_width; }

  // Accounts for positions from..to (the line-end cell at to included) that
  // lie right of the window without rendering them one by one: all they can
  // change besides the right arrow is whether the cursor counts as drawn.
  void pass_unseen(uint16_t from, uint16_t to) {
    if (state_.selection_count != 0) {
      if (selection_lo_ <= to && selection_hi_ > from && selection_lo_ < selection_hi_)
        cursor_drawn = true;
    } else if (from <= state_.cursor && state_.cursor <= to) {
      cursor_drawn = true;
    }
  }

  const Cell* cells() const { return cells_.data(); }

  // Display column of the next cell; wider than 16 bits so that a line of
  // TABs beyond 65,535 columns never wraps back into the window.
  uint32_t column = 0;
  bool cursor_drawn = false;

 private:
  const EditorState& state_;
  const uint8_t edit_text_, edit_cursor_, edit_selection_, edit_arrow_;
  const uint16_t selection_lo_, selection_hi_;
  const SyntaxRole* const roles_;
  const SyntaxColours& syntax_;
  uint8_t line_attr_ = 0;
  // The row buffer of the redraw: at most 253 cells on a 255-column screen.
  std::array<Cell, 256> cells_;
};

// Draws one frame row: the corner or side characters in ScreenFrame at both
// ends, and between them either a rule of FrameEdge or nothing.
void frame_row(Screen& screen, uint8_t row, FrameChar left, FrameChar right,
               const ColourRole* rule) {
  const uint8_t frame = screen.colour(ColourRole::ScreenFrame);
  const uint8_t cols = screen.columns();
  Cell end_cells[2] = {{screen.frame(left), frame}, {screen.frame(right), frame}};
  screen.put_cells(row, Column(0), &end_cells[0], 1);
  screen.put_cells(row, Column(uint8_t(cols - 1)), &end_cells[1], 1);
  if (rule && cols > 2) {
    std::array<Cell, 256> cells;
    std::fill(cells.begin(), cells.begin() + (cols - 2),
              Cell{screen.frame(FrameChar::Edge), screen.colour(*rule)});
    screen.put_cells(row, Column(1), cells.data(), uint16_t(cols - 2));
  }
}

void draw_frame(Screen& screen) {
  const ColourRole top = ColourRole::ScreenTop, menu_rule = ColourRole::MenuRule,
                   bottom = ColourRole::ScreenBottom;
  const uint8_t rows = screen.rows();
  frame_row(screen, 0, FrameChar::TopLeft, FrameChar::TopRight, &top);
  frame_row(screen, 1, FrameChar::Side, FrameChar::Side, nullptr);
  frame_row(screen, 2, FrameChar::TeeLeft, FrameChar::TeeRight, &menu_rule);
  for (int row = 3; row < rows - 1; ++row)
    frame_row(screen, uint8_t(row), FrameChar::Side, FrameChar::Side, nullptr);
  frame_row(screen, uint8_t(rows - 1), FrameChar::BottomLeft, FrameChar::BottomRight, &bottom);
}

// Assist mode's note, written into the spaces of the menu line: pieces of
// text in their colours, cut to the room there is, the cut marked "...".
class NoteWriter {
 public:
  NoteWriter(Screen& screen, int room) : screen_(screen), room_(room) {}

  void add(std::string_view text, uint8_t attr) {
    for (char c : text) {
      if (used_ == size_t(room_)) {
        cut_ = true;
        return;
      }
      cells_[used_++] = Cell{uint8_t(c), attr};
    }
  }
  void add_number(int n, uint8_t attr) {
    char digits[12];
    const int length = std::snprintf(digits, sizeof digits, "%d", n);
    add(std::string_view(digits, size_t(std::max(length, 0))), attr);
  }
  // Whether the pieces so far had to be cut.
  bool cut() const { return cut_; }
  void clear() {
    used_ = 0;
    cut_ = false;
  }
  // Writes the pieces at the output position; returns the cells written.
  int write() {
    if (cut_) {
      // The last three cells that fit become the dots, in the colour of the
      // text they stand for.
      const size_t keep = used_ >= 3 ? used_ - 3 : 0;
      for (size_t i = keep; i < used_; ++i) cells_[i].ch = '.';
    }
    for (size_t i = 0; i < used_; ++i) {
      screen_.set_attr(cells_[i].attr);
      screen_.put_char(cells_[i].ch);
    }
    return int(used_);
  }

 private:
  Screen& screen_;
  const int room_;
  size_t used_ = 0;
  bool cut_ = false;
  std::array<Cell, 256> cells_;
};

// " (+2 more)" after the first of several errors and warnings.
std::string others_of(const AssistNote& note) {
  if (note.others == 0) return {};
  return " (+" + std::to_string(note.others) + (note.more_beyond ? " or more)" : " more)");
}

// The cells of the note in its longest form.
int note_length(const AssistNote& note) {
  switch (note.kind) {
    case AssistNote::Kind::None:
      return 0;
    case AssistNote::Kind::Error:
    case AssistNote::Kind::Warning:
      return int(("Line " + std::to_string(note.line) + ": ").size() + note.message.size() +
                 others_of(note).size());
    case AssistNote::Kind::EepromUse:
      return int(("EEPROM: program " + std::to_string(note.program_bytes) + ", data " +
                  std::to_string(note.data_bytes) + ", free " + std::to_string(note.free_bytes) +
                  " of 256")
                     .size());
  }
  return 0;
}

void write_note(Screen& screen, const AssistNote& note, int room) {
  const uint8_t text = screen.colour(ColourRole::DialogText);
  const uint8_t figure = screen.colour(ColourRole::DialogKey);
  switch (note.kind) {
    case AssistNote::Kind::None:
      return;
    case AssistNote::Kind::Error:
    case AssistNote::Kind::Warning: {
      const uint8_t said = screen.syntax().attr(
          note.kind == AssistNote::Kind::Error ? SyntaxRole::Error : SyntaxRole::Warning);
      // The count of the others stays whole; the message is cut before it.
      std::string others = others_of(note);
      if (int(others.size()) * 2 > room) others.clear();
      NoteWriter out(screen, room - int(others.size()));
      out.add("Line ", text);
      out.add_number(int(note.line), text);
      out.add(": ", text);
      out.add(note.message, said);
      if (out.cut()) {
        // The message matters more than the word.
        out.clear();
        out.add_number(int(note.line), text);
        out.add(": ", text);
        out.add(note.message, said);
      }
      out.write();
      NoteWriter count(screen, int(others.size()));
      count.add(others, text);
      count.write();
      return;
    }
    case AssistNote::Kind::EepromUse: {
      NoteWriter out(screen, room);
      out.add("EEPROM: program ", text);
      out.add_number(note.program_bytes, figure);
      out.add(", data ", text);
      out.add_number(note.data_bytes, figure);
      out.add(", free ", text);
      out.add_number(note.free_bytes, figure);
      out.add(" of 256", text);
      if (out.cut()) {
        // The same figures in fewer cells, for a narrow screen.
        out.clear();
        out.add_number(note.program_bytes, figure);
        out.add(" prog, ", text);
        out.add_number(note.data_bytes, figure);
        out.add(" data, ", text);
        out.add_number(note.free_bytes, figure);
        out.add(" free", text);
      }
      out.write();
      return;
    }
  }
}

// Why a character was not typed: "ò not typed (Alt-R? see guide); ò again
// types", as much of it as there is room for.
void write_held_note(Screen& screen, uint8_t held, int room) {
  NoteWriter out(screen, room);
  const uint8_t text = screen.colour(ColourRole::DialogText);
  const uint8_t key = screen.colour(ColourRole::DialogKey);
  // The Alt key whose letter, with the eighth bit set, is the character.
  const char32_t glyph = codepage::cp437_glyph(held);
  char alt[] = "Alt-?";
  if (glyph >= 0xE1 && glyph <= 0xFA) alt[4] = char('A' + (glyph - 0xE1));
  const std::string_view ch(reinterpret_cast<const char*>(&held), 1);
  struct Form {
    std::string_view why, after;
  };
  static constexpr Form kForms[] = {
      {": is it ", "? Alt sends accented letters here (see the guide); "},
      {" (", "? see the guide); "},
      {" (", "? see guide); "},
      {" (", "?); "},
  };
  for (const Form& form : kForms) {
    out.clear();
    out.add(ch, key);
    out.add(" not typed", text);
    out.add(form.why, text);
    out.add(alt, key);
    out.add(form.after, text);
    out.add(ch, key);
    out.add(" again types", text);
    if (&form == &kForms[0]) out.add(" it", text);
    if (!out.cut()) break;
  }
  out.write();
}

// The menu line; its spaces hold the note of a character held back, or
// the note of stepping through the program, or in assist mode assist's
// note and, before the title, the cursor's line and column; after one space
// and with at least one before the title.
void draw_menu_line(Console& console, const Assist* assist, uint8_t held,
                    std::string_view stepping_note, uint8_t stepping_attr) {
  Screen& screen = console.screen;
  screen.move_to(Column(1), 1);
  console.print_inline(kMenuKeys);
  int spaces = std::max(screen.columns() - kMenuFixedCells - 2, 0);
  std::string place;
  if (held == 0 && !stepping_note.empty() && spaces > 2) {
    console.print_spaces(1);
    NoteWriter out(screen, spaces - 2);
    out.add(stepping_note, stepping_attr);
    spaces -= 1 + out.write();
  } else if ((assist || held != 0) && spaces > 2) {
    console.print_spaces(1);
    // The cursor's place, unless the note would fit whole only without it,
    // or it leaves the note too little room.
    constexpr int kNoteRoom = 20;
    if (held == 0) {
      place = std::to_string(assist->cursor_place.line) + ":" +
              std::to_string(assist->cursor_place.column);
      const int room = spaces - 2, with_place = room - int(place.size()) - 1;
      const int whole = note_length(assist->note);
      if (with_place < kNoteRoom || (whole > with_place && whole <= room)) place.clear();
    }
    const int place_cells = place.empty() ? 0 : int(place.size()) + 1;
    const Column before = screen.out_col();
    if (held != 0)
      write_held_note(screen, held, spaces - 2);
    else
      write_note(screen, assist->note, spaces - 2 - place_cells);
    spaces -= 1 + (screen.out_col() - before) + place_cells;
  }
  console.print_spaces(uint8_t(spaces));
  if (!place.empty()) {
    console.set_colour(ColourRole::DialogText);
    console.print_text(place);
    console.print_spaces(1);
  }
  console.print_inline(kMenuTitle);
}

}  // namespace

void scroll_to_cursor(Editor& editor) {
  EditorState& state = editor.state;
  const TextBuffer& text = editor.text;
  const uint16_t cursor = state.cursor;

  // The redraw counts columns wider than 16 bits: 8,192 TABs reach 65,536.
  const uint32_t x = text.wide_display_column(cursor);
  if (x < state.left_column) {
    state.left_column = x;
  } else if (x >= state.left_column + state.window_width) {
    state.left_column = x - state.window_width + 1;
  }

  if (state.top_line > cursor) {
    // Stepping back line by line from top_line ends at the cursor's own line.
    state.top_line = text.line_start(cursor);
    return;
  }
  // One walk forward; the ring keeps the last 256 line starts so that the new
  // top line needs no walk back.
  std::array<uint16_t, 256> ring;
  uint32_t n = 0;
  uint16_t p = state.top_line;
  for (;;) {
    ring[n % 256] = p;
    uint16_t end = text.line_end(p);
    if (end >= cursor || end == text.text_length()) break;
    p = uint16_t(end + 1);
    ++n;
  }
  if (n >= state.window_height) state.top_line = ring[(n - (state.window_height - 1)) % 256];
}

void redraw_editor(Console& console, Editor& editor) {
  Screen& screen = console.screen;
  const EditorState& state = editor.state;
  const TextBuffer& text = editor.text;
  const Assist* assist = nullptr;
  if (editor.assist.on && editor.assist.source) {
    editor.assist.source->describe(editor.text, state.top_line, state.window_height, state.cursor,
                                   editor.assist);
    assist = &editor.assist;
  }
  draw_frame(screen);
  Stepping& stepping = editor.stepping;
  if (stepping.session && stepping.source) {
    stepping.source->describe(stepping);
  } else {
    stepping.here = HereMark{};
    stepping.note.clear();
  }
  const std::string& step_note = stepping.flash.empty() ? stepping.note : stepping.flash;
  const uint8_t step_attr =
      screen.colour(stepping.flash.empty() ? stepping.note_role : ColourRole::DialogText);
  draw_menu_line(console, assist, editor.held_back, step_note, step_attr);
  // The lines of the rows, where any line is marked.
  const bool marks = stepping.here.kind != HereMark::Kind::None || !stepping.breakpoints.empty();
  uint16_t line = marks ? line_of(text, state.top_line) : 0;
  const SteppingColours& step_colours = screen.stepping();
  const uint8_t plain = screen.colour(ColourRole::EditText);

  const SyntaxRole* roles = assist ? assist->roles.get() : nullptr;
  RowBuilder row(editor, screen, roles);
  // An error at the very end of the text is marked on the cell after it,
  // once, even where the cursor is not that cell.
  bool mark_end = roles && (roles[text.text_length()] == SyntaxRole::Error ||
                            roles[text.text_length()] == SyntaxRole::Warning);
  uint16_t p = state.top_line;
  bool past_end = false;  // the rows below the text's last line
  for (uint32_t r = 0; r < state.window_height; ++r) {
    row.clear();
    // A marked line: the statement the program runs next, or a breakpoint.
    // A colour that is the plain text's own (monochrome) leaves the text
    // its colours; the margin's glyph says it.
    uint8_t glyph = 0, glyph_attr = 0;
    if (marks && !past_end) {
      const bool breakpoint = stepping.breakpoints.has(line);
      uint8_t line_attr = 0;
      if (stepping.here.kind != HereMark::Kind::None && line == stepping.here.line) {
        const bool fault = stepping.here.kind == HereMark::Kind::Fault;
        line_attr = step_colours.attr(fault ? StepRole::FaultLine : StepRole::HereLine);
        glyph = kHereGlyph;
        glyph_attr = step_colours.attr(breakpoint ? StepRole::BreakpointMark
                                       : fault    ? StepRole::FaultLine
                                                  : StepRole::HereMark);
      } else if (breakpoint) {
        line_attr = step_colours.attr(StepRole::BreakpointLine);
        glyph = kBreakpointGlyph;
        glyph_attr = step_colours.attr(StepRole::BreakpointMark);
      }
      if (line_attr != plain) row.colour_line(line_attr);
    }
    ++line;
    for (;;) {
      if (p == text.text_length()) {
        if (!row.cursor_drawn || mark_end) row.render_cell(' ', p);
        mark_end = false;
        past_end = true;
        break;
      }
      if (row.beyond_right_edge()) {
        // The rest of this line lies right of the window: its cells only set
        // the right arrow (the line-end cell does that) and may mark the cursor.
        uint16_t end = text.line_end(p);
        row.pass_unseen(p, end);
        row.render_cell(' ', end);
        p = end == text.text_length() ? end : uint16_t(end + 1);
        break;
      }
      uint8_t ch = text.char_at(p);
      if (ch == kSeparator) {
        row.render_cell(' ', p);
        ++p;
        break;
      }
      if (ch == '\t') {
        // A TAB runs to the next multiple of 8.
        uint32_t cells = 8 - (row.column & 7);
        for (uint32_t i = 0; i < cells; ++i) row.render_cell(' ', p);
      } else {
        row.render_cell(ch, p);
      }
      ++p;
    }
    if (glyph != 0) row.mark_margin(glyph, glyph_attr);
    screen.put_cells(uint8_t(r + 3), Column(1), row.cells(), uint16_t(state.window_width + 2));
  }
  if (stepping.session && stepping.source) {
    const PaneArea area = pane_area(screen);
    if (area.rows > 0) stepping.source->draw_pane(screen, area);
  }
}

PaneArea pane_area(const Screen& screen) {
  constexpr int kBesideFrom = 120, kBesideColumns = 40, kBelowRows = 8, kLeastTextRows = 5;
  PaneArea area;
  const int cols = screen.columns(), rows = screen.rows();
  if (cols >= kBesideFrom && rows > 4) {
    area.beside = true;
    area.row = 3;
    area.rows = uint8_t(rows - 4);
    area.columns = kBesideColumns;
    area.col = Column(uint8_t(cols - 1 - kBesideColumns));
    return area;
  }
  const int pane_rows = std::min(kBelowRows, rows - 4 - kLeastTextRows);
  if (pane_rows < 3 || cols < 4) return area;
  area.rows = uint8_t(pane_rows);
  area.row = uint8_t(rows - 1 - pane_rows);
  area.col = Column(1);
  area.columns = uint8_t(cols - 2);
  return area;
}

}  // namespace brimo
