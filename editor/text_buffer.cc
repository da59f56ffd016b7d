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

// The line scans search the two contiguous runs of storage (before and after
// the gap) with memchr and memrchr rather than character by character: on a
// single line of 65,534 characters every keystroke walks the whole line.
uint16_t TextBuffer::line_start(uint16_t p) const {
  const uint8_t* s = storage_.get();
  if (p > gap_start) {
    const uint8_t* run = s + offset_of(gap_start);
    if (auto* hit = static_cast<const uint8_t*>(memrchr(run, kSeparator, p - gap_start)))
      return uint16_t(gap_start + (hit - run) + 1);
  }
  uint16_t low_end = p < gap_start ? p : gap_start;
  if (auto* hit = static_cast<const uint8_t*>(memrchr(s, kSeparator, low_end)))
    return uint16_t(hit - s + 1);
  return 0;
}

uint16_t TextBuffer::line_end(uint16_t p) const {
  const uint8_t* s = storage_.get();
  if (p < gap_start) {
    uint16_t low_end = gap_start < text_length ? gap_start : text_length;
    if (auto* hit = static_cast<const uint8_t*>(std::memchr(s + p, kSeparator, low_end - p)))
      return uint16_t(hit - s);
    p = low_end;
  }
  if (p >= text_length) return text_length;
  const uint8_t* run = s + offset_of(p);
  if (auto* hit = static_cast<const uint8_t*>(std::memchr(run, kSeparator, text_length - p)))
    return uint16_t(p + (hit - run));
  return text_length;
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
  // Runs without a TAB advance one column per character.
  uint16_t column = 0;
  uint16_t q = line_start(p);
  while (q < p) {
    uint16_t run_end = q < gap_start && gap_start < p ? gap_start : p;
    const uint8_t* run = storage_.get() + offset_of(q);
    auto* tab = static_cast<const uint8_t*>(std::memchr(run, '\t', run_end - q));
    if (!tab) {
      column = uint16_t(column + (run_end - q));
      q = run_end;
      continue;
    }
    column = uint16_t(column + (tab - run));
    column = advance_column(column, '\t');
    q = uint16_t(q + (tab - run) + 1);
  }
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
      // The pairs made so far go back to separators, so the text is as it
      // was; those edits mark it modified, as every edit does.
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
  // CR LF, a lone CR and a lone LF each end a line: files written on this
  // system end their lines with LF alone, and joining those lines would lose
  // the program's line structure at the next save.
  bool after_cr = false;
  for (uint16_t p = 0; p < text_length;) {
    uint8_t c = char_at(p);
    bool was_cr = after_cr;
    after_cr = false;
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
    if (c == '\r' || (c == '\n' && !was_cr)) p = insert_char(p, kSeparator);
    after_cr = c == '\r';
  }
}

}  // namespace brimo
