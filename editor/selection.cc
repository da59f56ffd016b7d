#include "editor/selection.hh"

namespace brimo {

void start_selection(EditorState& state) {
  if (state.selection_count == 0) state.anchor = state.cursor;
  state.selection_count = 2;
}

std::optional<uint16_t> delete_selection(Editor& editor) {
  if (editor.state.selection_count == 0) return std::nullopt;
  SelectionRange range = editor.state.selection_range();
  editor.text.delete_run(range.start, range.count);
  return range.start;
}

}  // namespace brimo
