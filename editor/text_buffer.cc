#include "editor/text_buffer.hh"

#include <cstring>

namespace brimo {

TextBuffer::TextBuffer() : storage_(new uint8_t[65536]()) {}

void TextBuffer::move_gap(uint16_t t) {
  uint8_t* s = storage_.get();
  if (gap_end == 0) {
    // Contiguous text: move everything from t up to the top of the storage.
    uint32_t n = uint32_t(text_length) - t;
    gap_start = t;
    std::memmove(s + (65536 - n), s + t, n);
    gap_end = uint16_t(65536 - n);
  } else if (t == gap_start) {
  } else if (t < gap_start) {
    uint16_t n = uint16_t(gap_start - t);
    std::memmove(s + (gap_end - n), s + t, n);
    gap_start = uint16_t(gap_start - n);
    gap_end = uint16_t(gap_end - n);
  } else {
    uint16_t n = uint16_t(t - gap_start);
    std::memmove(s + gap_start, s + gap_end, n);
    gap_start = uint16_t(gap_start + n);
    gap_end = uint16_t(gap_end + n);
  }
}

uint16_t TextBuffer::insert_char(uint16_t p, uint8_t ch) {
  move_gap(p);
  storage_[p] = ch;
  ++gap_start;
  ++text_length;
  modified = true;
  return uint16_t(p + 1);
}

void TextBuffer::delete_char(uint16_t p) {
  move_gap(p);
  ++gap_end;
  --text_length;
  modified = true;
}

void TextBuffer::close_gap() {
  if (gap_end != 0) {
    std::memmove(storage_.get() + gap_start, storage_.get() + gap_end, 65536 - gap_end);
  }
  gap_start = 0;
  gap_end = 0;
}

uint16_t TextBuffer::line_start(uint16_t p) const {
  while (p > 0 && char_at(uint16_t(p - 1)) != kSeparator) --p;
  return p;
}

uint16_t TextBuffer::line_end(uint16_t p) const {
  while (p < text_length && char_at(p) != kSeparator) ++p;
  return p;
}

uint16_t TextBuffer::previous_line_start(uint16_t p) const {
  uint16_t s = line_start(p);
  return s == 0 ? 0 : line_start(uint16_t(s - 1));
}

uint16_t TextBuffer::next_line_start(uint16_t p) const {
  uint16_t e = line_end(p);
  return e == text_length ? line_start(p) : uint16_t(e + 1);
}

uint16_t TextBuffer::display_column(uint16_t p) const {
  uint16_t column = 0;
  for (uint16_t q = line_start(p); q < p; ++q) column = advance_column(column, char_at(q));
  return column;
}

uint16_t TextBuffer::seek_goal_column(uint16_t p, uint16_t goal_column) const {
  uint16_t q = line_start(p);
  uint16_t column = 0;
  for (;;) {
    if (column == goal_column) return q;
    if (column > goal_column) return uint16_t(q - 1);
    if (q == text_length || char_at(q) == kSeparator) return q;
    column = advance_column(column, char_at(q));
    ++q;
  }
}

bool TextBuffer::to_disk_form() {
  for (uint16_t p = 0; p < text_length;) {
    if (char_at(p) != kSeparator) {
      ++p;
      continue;
    }
    if (text_length == kMaxText) {
      from_disk_form(true);
      return false;
    }
    delete_char(p);
    p = insert_char(p, '\r');
    p = insert_char(p, '\n');
  }
  close_gap();
  return true;
}

void TextBuffer::from_disk_form(bool keep_separators) {
  for (uint16_t p = 0; p < text_length;) {
    uint8_t c = char_at(p);
    if (c >= 32 || c == '\t' || (keep_separators && c == kSeparator)) {
      ++p;
      continue;
    }
    if (c == 26) {
      close_gap();
      text_length = p;
      return;
    }
    delete_char(p);
    if (c == '\r') p = insert_char(p, kSeparator);
  }
}

}  // namespace brimo
