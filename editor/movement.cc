/*
 * Works out where the cursor goes for a movement key. A handler returns the new position rather
 * than storing it in editor.state.cursor; what some of them do change in the state is the goal
 * column, the top line or the selection. Vertical moves are built from steps between line starts,
 * word moves from probes with word_bounds.
 */
#include "editor/movement.hh"

#include "editor/selection.hh"
#include "editor/word_bounds.hh"

namespace brimo {

namespace {

// Applies a line step up to count times; stops early once the step no longer
// moves (the first or the last line), which gives the same line start.
template <class Step>
uint16_t repeat_lines(uint16_t p, uint32_t count, Step step) {
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t next = step(p);
    if (next == p) break;
    p = next;
  }
  return p;
}

uint16_t lines_up(const TextBuffer& text, uint16_t p, uint32_t count) {
  return repeat_lines(p, count, [&](uint16_t q) { return text.previous_line_start(q); });
}

uint16_t lines_down(const TextBuffer& text, uint16_t p, uint32_t count) {
  return repeat_lines(p, count, [&](uint16_t q) { return text.next_line_start(q); });
}

// Only the first of a run of vertical moves measures the column. Starting at column 40 and passing
// a line of 10, the goal stays 40 for the longer lines further on.
void take_goal_column(Editor& editor, uint16_t cursor) {
  EditorState& state = editor.state;
  if (!state.goal_column_valid) {
    state.goal_column = editor.text.display_column(cursor);
    state.goal_column_valid = true;
  }
}

}  // namespace

// At 0 the cursor stays, as 0 - 1 in 16 bits would be 65,535.
Movement move_left(Console&, Editor&, uint16_t cursor) {
  return {cursor == 0 ? cursor : uint16_t(cursor - 1)};
}

Movement move_right(Console&, Editor& editor, uint16_t cursor) {
  return {cursor == editor.text.text_length() ? cursor : uint16_t(cursor + 1)};
}

Movement move_up(Console&, Editor& editor, uint16_t cursor) {
  take_goal_column(editor, cursor);
  const TextBuffer& text = editor.text;
  return {text.seek_goal_column(text.previous_line_start(cursor), editor.state.goal_column), true};
}

Movement move_down(Console&, Editor& editor, uint16_t cursor) {
  take_goal_column(editor, cursor);
  const TextBuffer& text = editor.text;
  return {text.seek_goal_column(text.next_line_start(cursor), editor.state.goal_column), true};
}

Movement move_home(Console&, Editor& editor, uint16_t cursor) {
  return {editor.text.line_start(cursor)};
}

Movement move_end(Console&, Editor& editor, uint16_t cursor) {
  return {editor.text.line_end(cursor)};
}

// The first press goes to the start of the view's top line, the next one window_height lines up
// from there.
Movement page_up(Console&, Editor& editor, uint16_t cursor) {
  uint16_t top = editor.state.top_line;
  if (cursor != top) return {top};
  return {lines_up(editor.text, top, editor.state.window_height)};
}

Movement page_down(Console&, Editor& editor, uint16_t cursor) {
  const EditorState& state = editor.state;
  uint32_t height = state.window_height;
  uint16_t last_row = lines_down(editor.text, state.top_line, height == 0 ? 0 : height - 1);
  if (cursor < last_row) return {last_row};
  return {lines_down(editor.text, last_row, height)};
}

Movement text_start(Console&, Editor& editor, uint16_t) {
  editor.state.top_line = 0;
  return {0};
}

Movement text_end(Console&, Editor& editor, uint16_t) {
  const TextBuffer& text = editor.text;
  // Counting back from the end spares scroll_to_cursor a walk through the whole text, since it
  // goes forward from top_line to find the cursor's row.
  editor.state.top_line = lines_up(text, text.text_length(), editor.state.window_height);
  return {text.text_length()};
}

Movement word_left(Console& console, Editor& editor, uint16_t cursor) {
  const CaseTables& cases = console.cases;
  if (auto word = word_bounds(editor, cases, cursor); word && word->start != cursor)
    return {word->start};
  // Reached from a word's start or from outside a word. In "ab cd", cursor 4 has already gone to 3
  // above, while cursor 3 searches back here and ends at 0.
  for (uint16_t p = cursor;; --p) {
    if (p == 0) return {0};
    if (auto word = word_bounds(editor, cases, uint16_t(p - 1))) return {word->start};
  }
}

Movement word_right(Console& console, Editor& editor, uint16_t cursor) {
  const CaseTables& cases = console.cases;
  auto word = word_bounds(editor, cases, cursor);
  uint16_t p = word ? word->end : cursor;
  for (;;) {
    if (p == editor.text.text_length()) return {p};
    // Steps before probing, so the position just tried is not taken again. In "ab cd", cursor 0
    // goes to 3; with no further word the cursor ends at the text's end.
    ++p;
    if (word_bounds(editor, cases, p)) return {p};
  }
}

Movement select_word(Console& console, Editor& editor, uint16_t cursor) {
  auto word = word_bounds(editor, console.cases, cursor);
  // With no word here, the selection count stays as it is.
  if (!word) return {cursor};
  editor.state.selection_count = 2;
  return {word->start};
}

Movement drop_selection(Console&, Editor& editor, uint16_t cursor) {
  editor.state.selection_count = 0;
  return {cursor};
}

template <MovementHandler move>
Movement selecting(Console& console, Editor& editor, uint16_t cursor) {
  start_selection(editor.state);
  return move(console, editor, cursor);
}

// The template's body is in this file alone, so a movement needs its line here before other files
// can link to its selecting form.
template Movement selecting<move_left>(Console&, Editor&, uint16_t);
template Movement selecting<move_right>(Console&, Editor&, uint16_t);
template Movement selecting<move_up>(Console&, Editor&, uint16_t);
template Movement selecting<move_down>(Console&, Editor&, uint16_t);
template Movement selecting<move_home>(Console&, Editor&, uint16_t);
template Movement selecting<move_end>(Console&, Editor&, uint16_t);
template Movement selecting<page_up>(Console&, Editor&, uint16_t);
template Movement selecting<page_down>(Console&, Editor&, uint16_t);
template Movement selecting<text_start>(Console&, Editor&, uint16_t);
template Movement selecting<text_end>(Console&, Editor&, uint16_t);
template Movement selecting<word_left>(Console&, Editor&, uint16_t);
template Movement selecting<word_right>(Console&, Editor&, uint16_t);

}  // namespace brimo
