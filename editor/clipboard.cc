#include "editor/clipboard.hh"

#include <string_view>

namespace brimo {

namespace {

// Title at the right end of the hint row; the message goes to the first row.
constexpr PlacedRun kPasteBox[] = {{Column(27), 2, ColourRole::TitleText, "Paste"}};

void show_overflow(Console& console) {
  console.open_box(32, 3, kPasteBox);
  console.at_box(Column(0), 0);
  console.print_error("Internal buffer overflow");
  console.at_box(Column(0), 2);
  console.hit_any_key();
}

}  // namespace

void cut_or_copy(Editor& editor, ClipAction action) {
  EditorState& state = editor.state;
  if (state.selection_count == 0) return;
  SelectionRange range = state.selection_range();
  if (action == ClipAction::Cut) state.cursor = range.start;
  uint8_t* clip = editor.clip.storage.get();
  for (uint16_t i = 0; i < range.count; ++i)
    clip[i] = editor.text.char_at(uint16_t(range.start + i));
  if (action == ClipAction::Cut) editor.text.delete_run(range.start, range.count);
  editor.clip.clip_length = range.count;
  --state.selection_count;
}

void paste(Console& console, Editor& editor) {
  EditorState& state = editor.state;
  TextBuffer& text = editor.text;
  const uint32_t clip_length = editor.clip.clip_length;
  bool overflow = false;
  if (state.selection_count != 0) {
    SelectionRange range = state.selection_range();
    if (uint32_t(text.text_length()) - range.count + clip_length > kMaxText) {
      overflow = true;
    } else {
      state.cursor = range.start;
      text.delete_run(range.start, range.count);
    }
  }
  if (!overflow && clip_length != 0) {
    if (uint32_t(text.text_length()) + clip_length > kMaxText) {
      overflow = true;
    } else {
      state.cursor =
          text.insert_run(state.cursor, editor.clip.storage.get(), uint16_t(clip_length));
    }
  }
  if (overflow) show_overflow(console);
  state.selection_count = 0;
}

}  // namespace brimo
