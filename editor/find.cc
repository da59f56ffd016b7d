#include "editor/find.hh"

#include "console/line_field.hh"

namespace brimo {

namespace {

constexpr PlacedRun kFindBox[] = {
    {Column(9), 0, ColourRole::DialogText, "String to Find"},
    {Column(7), 4, ColourRole::DialogText, "Replacement String"},
    {Column(0), 8, ColourRole::DialogKey, "ESC"},
    {Column(3), 8, ColourRole::DialogText, " Cancel"},
    {Column(28), 8, ColourRole::TitleText, "Find"},
};
constexpr auto kGoHints = go_cancel_hints(8);

constexpr uint8_t kFieldCells = 32;

uint16_t pattern_length(const FindState& find) {
  uint16_t n = 0;
  while (n < kFieldCells && find.find_text[n] != 0) ++n;
  return n;
}

// In the find string LF stands for a line end.
bool matches(uint8_t text_char, uint8_t pattern_char) {
  return text_char == pattern_char || (text_char == kSeparator && pattern_char == '\n');
}

}  // namespace

void find_dialog(Console& console, Editor& editor) {
  FindState& find = editor.find;
  console.open_box(32, 9, kFindBox);
  console.at_box(Column(0), 6);
  show_field(console, find.replace_text.data(), kFieldCells, kFieldCells);
  console.at_box(Column(0), 2);
  if (edit_field(console, find.find_text.data(), kFieldCells, FieldMode::Text) ==
      FieldResult::Cancelled) {
    return;
  }
  console.print_placed(kGoHints);
  console.at_box(Column(0), 6);
  if (edit_field(console, find.replace_text.data(), kFieldCells, FieldMode::Text) ==
      FieldResult::Cancelled) {
    return;
  }
  console.at_box(Column(0), 8);
  console.set_colour(ColourRole::DialogText);
  console.print_text("Searching...");
  console.print_spaces(9);

  // The replacement goes into the clipboard, so that Alt-V replaces a match.
  ClipBuffer& clip = editor.clip;
  uint16_t n = 0;
  for (; n < kFieldCells && find.replace_text[n] != 0; ++n) {
    uint8_t ch = find.replace_text[n];
    clip.storage[n] = ch == '\n' ? kSeparator : ch;
  }
  clip.clip_length = n;
  find_next(editor);
}

void find_next(Editor& editor) {
  const uint16_t length = pattern_length(editor.find);
  if (length == 0) return;
  const TextBuffer& text = editor.text;
  const uint8_t* pattern = editor.find.find_text.data();
  for (uint32_t s = editor.state.cursor; s < text.text_length(); ++s) {
    uint16_t i = 0;
    while (i < length) {
      if (s + i >= text.text_length()) return;  // no later start can hold the pattern either
      if (!matches(text.char_at(uint16_t(s + i)), pattern[i])) break;
      ++i;
    }
    if (i == length) {
      editor.state.anchor = uint16_t(s);
      editor.state.cursor = uint16_t(s + length);
      editor.state.selection_count = 2;
      return;
    }
  }
}

}  // namespace brimo
