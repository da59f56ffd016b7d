// The redraw, the view and the line scans against a plain model that walks the text one
// character at a time, on random texts, views and selections.
#include <string>
#include <vector>

#include "editor/redraw.hh"
#include "fixtures/editor_fixture.hh"

namespace brimo {
namespace {

struct Lcg {
  uint32_t state;
  uint32_t next(uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  }
};

// The text rows as the plain walk renders them: one cell per call, every
// character of a line beyond the right edge included.
std::vector<Cell> model_rows(const Editor& editor, const Screen& screen) {
  const EditorState& s = editor.state;
  const TextBuffer& t = editor.text;
  const uint8_t text_attr = screen.colour(ColourRole::EditText);
  std::vector<Cell> out;
  bool cursor_drawn = false;
  uint16_t p = s.top_line;
  for (uint16_t r = 0; r < s.window_height; ++r) {
    std::vector<Cell> row(s.window_width + 2, Cell{' ', text_attr});
    uint32_t col = 0;
    auto render = [&](uint8_t ch, uint16_t q) {
      uint8_t attr = text_attr;
      if (s.selection_count != 0) {
        if (std::min(s.cursor, s.anchor) <= q && q < std::max(s.cursor, s.anchor)) {
          attr = screen.colour(ColourRole::EditSelection);
          cursor_drawn = true;
        }
      } else if (q == s.cursor && !cursor_drawn) {
        attr = screen.colour(ColourRole::EditCursor);
        cursor_drawn = true;
      }
      if (col < s.left_column) {
        row[0] = Cell{27, screen.colour(ColourRole::EditArrow)};
      } else if (col - s.left_column >= s.window_width) {
        row[s.window_width + 1] = Cell{26, screen.colour(ColourRole::EditArrow)};
      } else {
        row[col - s.left_column + 1] = Cell{ch, attr};
      }
      ++col;
    };
    for (;;) {
      if (p == t.text_length()) {
        if (!cursor_drawn) render(' ', p);
        break;
      }
      uint8_t ch = t.char_at(p);
      if (ch == kSeparator) {
        render(' ', p);
        ++p;
        break;
      }
      if (ch == '\t') {
        uint32_t n = ((col | 7) + 1) - col;
        for (uint32_t i = 0; i < n; ++i) render(' ', p);
      } else {
        render(ch, p);
      }
      ++p;
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

uint16_t model_line_start(const TextBuffer& t, uint16_t p) {
  while (p > 0 && t.char_at(uint16_t(p - 1)) != kSeparator) --p;
  return p;
}
uint16_t model_line_end(const TextBuffer& t, uint16_t p) {
  while (p < t.text_length() && t.char_at(p) != kSeparator) ++p;
  return p;
}
uint16_t model_display_column(const TextBuffer& t, uint16_t p) {
  uint16_t c = 0;
  for (uint16_t q = model_line_start(t, p); q < p; ++q)
    c = TextBuffer::advance_column(c, t.char_at(q));
  return c;
}

// The view as the plain rules move it: left or right edge for the column, the
// cursor's line as the first row when above, as the last row when below.
void model_scroll(const TextBuffer& t, EditorState& s) {
  uint16_t x = model_display_column(t, s.cursor);
  if (x < s.left_column) {
    s.left_column = x;
  } else if (x >= s.left_column + s.window_width) {
    s.left_column = uint16_t(x - s.window_width + 1);
  }
  uint16_t cursor_line = model_line_start(t, s.cursor);
  if (s.top_line > s.cursor) {
    s.top_line = cursor_line;
    return;
  }
  std::vector<uint16_t> starts;
  for (uint16_t p = s.top_line;; p = uint16_t(model_line_end(t, p) + 1)) {
    starts.push_back(p);
    if (model_line_end(t, p) >= s.cursor) break;
  }
  size_t n = starts.size() - 1;
  if (n >= s.window_height) s.top_line = starts[n - (s.window_height - 1)];
}

TEST(ReferenceModel, RedrawViewAndLineScansMatchThePlainWalk) {
  testing::ScriptedHost host(24, 9);
  test::EditorRig rig(host);
  rig.console.screen.init_video();
  Editor& editor = rig.editor;
  editor.state.window_width = 20;
  editor.state.window_height = 5;
  const Screen& screen = rig.console.screen;
  const char pool[] = {'a', 'b', ' ', '\t', '\t', char(kSeparator), char(kSeparator)};
  Lcg rng{7};
  for (int round = 0; round < 3000; ++round) {
    TextBuffer& t = editor.text;
    while (t.text_length() > 0) t.delete_char(0);
    uint16_t length = uint16_t(rng.next(90));
    for (uint16_t i = 0; i < length; ++i) {
      // Inserting at random places leaves the gap anywhere.
      uint16_t at = uint16_t(rng.next(t.text_length() + 1u));
      t.insert_char(at, uint8_t(pool[rng.next(sizeof pool)]));
    }
    if (rng.next(4) == 0 && t.text_length() > 0) t.delete_char(uint16_t(rng.next(t.text_length())));
    EditorState& s = editor.state;
    s.cursor = uint16_t(rng.next(t.text_length() + 1u));
    s.anchor = uint16_t(rng.next(t.text_length() + 1u));
    s.selection_count = uint8_t(rng.next(2));
    s.top_line = model_line_start(t, uint16_t(rng.next(t.text_length() + 1u)));
    s.left_column = uint16_t(rng.next(3) == 0 ? rng.next(40) : 0);

    for (uint16_t p = 0; p <= t.text_length(); ++p) {
      ASSERT_EQ(t.line_start(p), model_line_start(t, p)) << round << " at " << p;
      ASSERT_EQ(t.line_end(p), model_line_end(t, p)) << round << " at " << p;
      ASSERT_EQ(t.display_column(p).value(), model_display_column(t, p)) << round << " at " << p;
    }

    {
      EditorState want = s;
      model_scroll(t, want);
      scroll_to_cursor(editor);
      ASSERT_EQ(s.top_line, want.top_line) << round;
      ASSERT_EQ(s.left_column, want.left_column) << round;
      // A view of its own again, for the redraw below.
      s.top_line = model_line_start(t, uint16_t(rng.next(t.text_length() + 1u)));
      s.left_column = uint16_t(rng.next(3) == 0 ? rng.next(40) : 0);
    }
    for (uint16_t goal : {0, 1, 5, 8, 9, 17}) {
      uint16_t p = uint16_t(rng.next(t.text_length() + 1u));
      uint16_t q = model_line_start(t, p), col = 0;
      for (;;) {
        if (col == goal) break;
        if (col > goal) {
          --q;
          break;
        }
        if (q == t.text_length() || t.char_at(q) == kSeparator) break;
        col = TextBuffer::advance_column(col, t.char_at(q));
        ++q;
      }
      ASSERT_EQ(t.seek_goal_column(p, Column(goal)), q) << round << " goal " << goal;
    }

    redraw_editor(rig.console, editor);
    std::vector<Cell> want = model_rows(editor, screen);
    for (uint16_t r = 0; r < s.window_height; ++r)
      for (uint16_t c = 0; c < s.window_width + 2; ++c)
        ASSERT_EQ(host.screen.at(r + 3, c + 1), want[r * (s.window_width + 2) + c])
            << "round " << round << " row " << r << " cell " << c;
  }
}

}  // namespace
}  // namespace brimo
