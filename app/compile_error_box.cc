#include "app/compile_error_box.hh"

#include <algorithm>

#include "console/inline_text.hh"
#include "editor/redraw.hh"

namespace brimo {

void show_compile_error(Console& console, Editor& editor, const CompileError& error) {
  EditorState& state = editor.state;
  state.cursor = error.token_start.value();
  // The EndOfLine at the very end of the text has no character under it: the
  // selection stops at the text's end, so no command acts beyond it.
  state.anchor = uint16_t(
      std::min<uint32_t>(uint32_t(error.token_end.value()) + 1, editor.text.text_length()));
  if (error.token_end == error.token_start - 1) state.anchor = state.cursor;
  state.selection_count = 2;
  scroll_to_cursor(editor);
  redraw_editor(console, editor);

  const uint8_t width = error.width;
  // "Run" in TitleText on the bottom row, ending at the text area's right end.
  const PlacedRun title[] = {{Column(uint8_t(width - 3)), 2, ColourRole::TitleText, "Run"}};
  console.open_box(width, 3, title);
  console.at_box(Column(0), 0);
  console.print_error(error.message);
  console.at_box(Column(0), 2);
  console.hit_any_key();
  redraw_editor(console, editor);
}

}  // namespace brimo
