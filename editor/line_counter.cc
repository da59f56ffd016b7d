#include "editor/line_counter.hh"

#include <algorithm>

namespace brimo {

uint32_t count_line_ends(const TextBuffer& text, uint16_t from, uint16_t to) {
  const TextView view = text.view();
  uint32_t n = 0;
  for (uint16_t p = from; p < to;) {
    const std::span<const uint8_t> run = view.run_from(TextPosition(p));
    const size_t length = std::min<size_t>(run.size(), size_t(to - p));
    n += uint32_t(std::count(run.begin(), run.begin() + std::ptrdiff_t(length), kSeparator));
    p = uint16_t(p + length);
  }
  return n;
}

uint16_t line_position(const TextBuffer& text, uint32_t line) {
  uint16_t p = 0;
  for (uint32_t n = 1; n < line; ++n) {
    const uint16_t end = text.line_end(p);
    if (end == text.text_length()) break;
    p = uint16_t(end + 1);
  }
  return p;
}

TextPlace place_of(const TextBuffer& text, uint16_t p) {
  const uint16_t start = text.line_start(p);
  return {1 + count_line_ends(text, 0, start), uint32_t(p - start) + 1};
}

TextPlace LineCounter::place(const TextBuffer& text, uint16_t p, uint16_t unchanged_below) {
  const uint16_t start = text.line_start(p);
  uint32_t line;
  if (known_ && (text.revision() == revision_ || unchanged_below >= line_start_)) {
    // The line start known before still starts the same line.
    line = start >= line_start_ ? line_ + count_line_ends(text, line_start_, start)
                                : line_ - count_line_ends(text, start, line_start_);
  } else {
    line = 1 + count_line_ends(text, 0, start);
  }
  known_ = true;
  revision_ = text.revision();
  line_start_ = start;
  line_ = line;
  return {line, uint32_t(p - start) + 1};
}

}  // namespace brimo
