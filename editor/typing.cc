#include "editor/typing.hh"

#include "editor/selection.hh"

namespace brimo {

void type_char(Editor& editor, uint8_t ch) {
  uint16_t at = editor.state.cursor;
  if (auto start = delete_selection(editor)) at = *start;
  editor.state.cursor = editor.text.text_length() < kMaxText ? editor.text.insert_char(at, ch) : at;
}

}  // namespace brimo
