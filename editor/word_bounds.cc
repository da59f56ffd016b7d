#include "editor/word_bounds.hh"

namespace brimo {

std::optional<WordSpan> word_bounds(Editor& editor, const CaseTables& cases, uint16_t p) {
  const TextBuffer& text = editor.text;
  auto is_word = [&](uint16_t q) { return cases.is_word_char(text.char_at(q)).is_word; };
  if (p == text.text_length() || !is_word(p)) {
    editor.state.anchor = p;
    return std::nullopt;
  }
  uint16_t start = p;
  while (start > 0 && is_word(uint16_t(start - 1))) --start;
  uint16_t end = uint16_t(p + 1);
  while (end < text.text_length() && is_word(end)) ++end;
  editor.state.anchor = end;
  return WordSpan{start, end};
}

}  // namespace brimo
