#include "editor/deletion.hh"

#include "editor/selection.hh"

namespace brimo {

Movement delete_before(Console&, Editor& editor, uint16_t cursor) {
  if (auto start = delete_selection(editor)) return {*start};
  if (cursor == 0) return {cursor};
  editor.text.delete_char(uint16_t(cursor - 1));
  return {uint16_t(cursor - 1)};
}

Movement delete_at(Console&, Editor& editor, uint16_t cursor) {
  if (auto start = delete_selection(editor)) return {*start};
  if (cursor < editor.text.text_length()) editor.text.delete_char(cursor);
  return {cursor};
}

Movement delete_to_line_start(Console&, Editor& editor, uint16_t cursor) {
  if (auto start = delete_selection(editor)) return {*start};
  uint16_t start = editor.text.line_start(cursor);
  for (uint16_t n = uint16_t(cursor - start); n > 0; --n) editor.text.delete_char(start);
  return {start};
}

Movement delete_to_line_end(Console&, Editor& editor, uint16_t cursor) {
  if (auto start = delete_selection(editor)) return {*start};
  TextBuffer& text = editor.text;
  while (cursor < text.text_length() && text.char_at(cursor) != kSeparator)
    text.delete_char(cursor);
  return {cursor};
}

Movement delete_line(Console&, Editor& editor, uint16_t cursor) {
  if (auto start = delete_selection(editor)) return {*start};
  TextBuffer& text = editor.text;
  uint16_t start = text.line_start(cursor);
  while (start < text.text_length()) {
    uint8_t ch = text.char_at(start);
    text.delete_char(start);
    if (ch == kSeparator) break;
  }
  return {start};
}

}  // namespace brimo
