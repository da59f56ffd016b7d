#include "editor/text_buffer.hh"

#include <cstring>

namespace brimo {

TextBuffer::TextBuffer() : storage_(new uint8_t[65536]()) {}

void TextBuffer::move_gap(uint16_t t) {
  uint8_t* s = storage_.get();
  if (gap_end_ == 0) {
    // Contiguous text: move everything from t up to the top of the storage.
    uint32_t n = uint32_t(text_length_) - t;
    gap_start_ = t;
    std::memmove(s + (65536 - n), s + t, n);
    gap_end_ = uint16_t(65536 - n);
  } else if (t == gap_start_) {
  } else if (t < gap_start_) {
    uint16_t n = uint16_t(gap_start_ - t);
    std::memmove(s + (gap_end_ - n), s + t, n);
    gap_start_ = uint16_t(gap_start_ - n);
    gap_end_ = uint16_t(gap_end_ - n);
  } else {
    uint16_t n = uint16_t(t - gap_start_);
    std::memmove(s + gap_start_, s + gap_end_, n);
    gap_start_ = uint16_t(gap_start_ + n);
    gap_end_ = uint16_t(gap_end_ + n);
  }
}

uint16_t TextBuffer::put_char(uint16_t p, uint8_t ch) {
  move_gap(p);
  storage_[p] = ch;
  ++gap_start_;
  ++text_length_;
  modified = true;
  return uint16_t(p + 1);
}

void TextBuffer::drop_chars(uint16_t p, uint16_t n) {
  if (n == 0) return;
  if (p == 0 && n == text_length_) {
    // The whole text goes: nothing to move.
    gap_start_ = 0;
    gap_end_ = 0;
  } else {
    move_gap(p);
    gap_end_ = uint16_t(gap_end_ + n);
  }
  text_length_ = uint16_t(text_length_ - n);
  modified = true;
}

uint16_t TextBuffer::insert_char(uint16_t p, uint8_t ch) {
  notify(p, 0, &ch, 1);
  return put_char(p, ch);
}

void TextBuffer::delete_char(uint16_t p) {
  notify(p, 1, nullptr, 0);
  drop_chars(p, 1);
}

uint16_t TextBuffer::insert_run(uint16_t p, const uint8_t* bytes, uint16_t n) {
  if (n == 0) return p;
  notify(p, 0, bytes, n);
  move_gap(p);
  std::memcpy(storage_.get() + p, bytes, n);
  gap_start_ = uint16_t(gap_start_ + n);
  text_length_ = uint16_t(text_length_ + n);
  modified = true;
  return uint16_t(p + n);
}

void TextBuffer::delete_run(uint16_t p, uint16_t n) {
  if (n == 0) return;
  notify(p, n, nullptr, 0);
  drop_chars(p, n);
}

void TextBuffer::assign(const uint8_t* bytes, uint16_t n) {
  notify(0, text_length_, bytes, n);
  std::memmove(storage_.get(), bytes, n);
  text_length_ = n;
  gap_start_ = 0;
  gap_end_ = 0;
  modified = true;
}

void TextBuffer::load_disk_form(uint8_t* file_bytes, uint16_t n) {
  bool changed = false;
  assign(file_bytes, to_edit_form(file_bytes, n, false, changed));
  modified = false;
}

void TextBuffer::close_gap() {
  if (gap_end_ != 0) {
    std::memmove(storage_.get() + gap_start_, storage_.get() + gap_end_, 65536 - gap_end_);
  }
  gap_start_ = 0;
  gap_end_ = 0;
}

// The line scans search the two contiguous runs of storage (before and after
// the gap) with memchr and memrchr rather than character by character: on a
// single line of 65,534 characters every keystroke walks the whole line.
uint16_t TextBuffer::line_start(uint16_t p) const {
  const uint8_t* s = storage_.get();
  if (p > gap_start_) {
    const uint8_t* run = s + offset_of(gap_start_);
    if (auto* hit = static_cast<const uint8_t*>(memrchr(run, kSeparator, p - gap_start_)))
      return uint16_t(gap_start_ + (hit - run) + 1);
  }
  uint16_t low_end = p < gap_start_ ? p : gap_start_;
  if (auto* hit = static_cast<const uint8_t*>(memrchr(s, kSeparator, low_end)))
    return uint16_t(hit - s + 1);
  return 0;
}

uint16_t TextBuffer::line_end(uint16_t p) const {
  const uint8_t* s = storage_.get();
  if (p < gap_start_) {
    uint16_t low_end = gap_start_ < text_length_ ? gap_start_ : text_length_;
    if (auto* hit = static_cast<const uint8_t*>(std::memchr(s + p, kSeparator, low_end - p)))
      return uint16_t(hit - s);
    p = low_end;
  }
  if (p >= text_length_) return text_length_;
  const uint8_t* run = s + offset_of(p);
  if (auto* hit = static_cast<const uint8_t*>(std::memchr(run, kSeparator, text_length_ - p)))
    return uint16_t(p + (hit - run));
  return text_length_;
}

uint16_t TextBuffer::previous_line_start(uint16_t p) const {
  uint16_t s = line_start(p);
  return s == 0 ? 0 : line_start(uint16_t(s - 1));
}

uint16_t TextBuffer::next_line_start(uint16_t p) const {
  uint16_t e = line_end(p);
  return e == text_length_ ? line_start(p) : uint16_t(e + 1);
}

uint32_t TextBuffer::wide_display_column(uint16_t p) const {
  // Runs without a TAB advance one column per character.
  uint32_t column = 0;
  uint16_t q = line_start(p);
  while (q < p) {
    uint16_t run_end = q < gap_start_ && gap_start_ < p ? gap_start_ : p;
    const uint8_t* run = storage_.get() + offset_of(q);
    auto* tab = static_cast<const uint8_t*>(std::memchr(run, '\t', run_end - q));
    if (!tab) {
      column += uint32_t(run_end - q);
      q = run_end;
      continue;
    }
    column += uint32_t(tab - run);
    column = (column | 7) + 1;
    q = uint16_t(q + (tab - run) + 1);
  }
  return column;
}

uint16_t TextBuffer::seek_goal_column(uint16_t p, Column goal_column) const {
  const uint16_t goal = goal_column.value();
  uint16_t q = line_start(p);
  uint16_t column = 0;
  for (;;) {
    if (column == goal) return q;
    if (column > goal) return uint16_t(q - 1);
    if (q == text_length_ || char_at(q) == kSeparator) return q;
    column = advance_column(column, char_at(q));
    ++q;
  }
}

bool TextBuffer::to_disk_form() {
  for (uint16_t p = 0; p < text_length_;) {
    if (char_at(p) != kSeparator) {
      ++p;
      continue;
    }
    if (text_length_ == kMaxText) {
      // The pairs made so far go back to separators, so the text is as it
      // was; those edits mark it modified, as every edit does.
      from_disk_form(true);
      return false;
    }
    drop_chars(p, 1);
    p = put_char(p, '\r');
    p = put_char(p, '\n');
  }
  close_gap();
  return true;
}

void TextBuffer::from_disk_form(bool keep_separators) {
  close_gap();
  bool changed = false;
  text_length_ = to_edit_form(storage_.get(), text_length_, keep_separators, changed);
  if (changed) modified = true;
}

uint16_t to_edit_form(uint8_t* bytes, uint16_t n, bool keep_separators, bool& changed) {
  // CR LF, a lone CR and a lone LF each end a line: files written on this
  // system end their lines with LF alone, and joining those lines would lose
  // the program's line structure at the next save.
  bool after_cr = false;
  uint16_t out = 0;
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t c = bytes[i];
    bool was_cr = after_cr;
    after_cr = false;
    if (c >= 32 || c == '\t' || (keep_separators && c == kSeparator)) {
      bytes[out++] = c;
      continue;
    }
    if (c == 26) break;  // Ctrl-Z: it and everything after it are dropped
    changed = true;
    if (c == '\r' || (c == '\n' && !was_cr)) bytes[out++] = kSeparator;
    after_cr = c == '\r';
  }
  return out;
}

}  // namespace brimo
