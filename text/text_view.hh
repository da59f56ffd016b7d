#pragma once
// A read-only view of a text, in the two runs a gap buffer keeps it in: the
// positions below the first run's length are in the first run, the rest in
// the second. The editor's text buffer gives one, and the compiler reads its
// source through it, so the compiler needs nothing of the editor.
#include <cstdint>
#include <span>

#include "text/text_position.hh"

namespace brimo {

// Lines of a text are separated by the byte 0 (CR LF only in files).
inline constexpr uint8_t kSeparator = 0;

class TextView {
 public:
  TextView() = default;
  TextView(std::span<const uint8_t> first, std::span<const uint8_t> second)
      : first_(first), second_(second) {}

  // The place after the last character: the text's length.
  TextPosition text_end() const { return TextPosition(uint16_t(first_.size() + second_.size())); }
  // p before text_end().
  uint8_t char_at(TextPosition p) const {
    const size_t i = p.value();
    return i < first_.size() ? first_[i] : second_[i - first_.size()];
  }
  // The characters from p (before text_end()) to the end of its run: a scan over
  // many characters reads them from here without asking for each.
  std::span<const uint8_t> run_from(TextPosition p) const {
    const size_t i = p.value();
    return i < first_.size() ? first_.subspan(i) : second_.subspan(i - first_.size());
  }

 private:
  std::span<const uint8_t> first_;
  std::span<const uint8_t> second_;
};

}  // namespace brimo
