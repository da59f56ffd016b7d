#include "editor/breakpoints.hh"

#include <algorithm>

namespace brimo {

uint16_t line_of(const TextBuffer& text, uint16_t p) {
  uint16_t line = 1;
  for (uint16_t q = 0; q < p && q < text.text_length(); ++q)
    if (text.char_at(q) == kSeparator) ++line;
  return line;
}

bool Breakpoints::has(uint16_t line) const {
  return std::binary_search(lines_.begin(), lines_.begin() + count_, line);
}

bool Breakpoints::toggle(uint16_t line) {
  uint16_t* const end = lines_.data() + count_;
  uint16_t* at = std::lower_bound(lines_.data(), end, line);
  ++revision_;
  if (at != end && *at == line) {
    std::copy(at + 1, end, at);
    --count_;
    return true;
  }
  if (count_ == kCapacity) return false;
  std::copy_backward(at, end, end + 1);
  *at = line;
  ++count_;
  return true;
}

void Breakpoints::replacing(const TextBuffer& text, uint16_t p, uint16_t count,
                            const uint8_t* inserted, uint16_t n) {
  if (count_ == 0) return;
  if (p == 0 && count == text.text_length() && count > 0) {
    // The whole text replaced (a file loaded): its lines are other lines.
    clear();
    ++revision_;
    return;
  }
  int k = 0;  // line ends deleted
  for (uint16_t q = p; q < p + count; ++q)
    if (text.char_at(q) == kSeparator) ++k;
  const int m = int(std::count(inserted, inserted + n, kSeparator));
  // Without a line end going or coming every line keeps its number.
  if (k == 0 && m == 0) return;
  const uint16_t first = line_of(text, p);
  const uint32_t removed_end = uint32_t(p) + count;
  std::array<uint16_t, kCapacity> moved{};
  int kept = 0;
  uint16_t start = text.line_start(p);
  uint16_t line = first;
  for (int i = 0; i < count_; ++i) {
    const uint16_t b = lines_[size_t(i)];
    int to = b;
    if (b >= first) {
      // The breakpoint's line: where it starts and ends.
      while (line < b && start < text.text_length()) {
        start = uint16_t(text.line_end(start) + 1);
        ++line;
      }
      const uint16_t end = text.line_end(start);
      if (line != b || start >= removed_end) {
        to = b - k + m;  // after the change (or a line past the text's end)
      } else if (start < p) {
        to = b;  // the change begins inside the line
      } else if (end < removed_end) {
        continue;  // deleted whole, its line end too
      } else {
        to = first + m;  // its start went: what is left joins the line of the change
      }
    }
    if (to < 1) to = 1;
    if (kept > 0 && moved[size_t(kept - 1)] >= to) continue;
    moved[size_t(kept++)] = uint16_t(to);
  }
  std::copy(moved.begin(), moved.begin() + kept, lines_.begin());
  count_ = kept;
  ++revision_;
}

}  // namespace brimo
