#pragma once
// A read-only view of a text, in the two runs a gap buffer keeps it in: the
// positions below the first run's length are in the first run, the rest in
// the second. The editor's text buffer gives one, and the compiler reads its
// source through it, so the compiler needs nothing of the editor.
#include <cstdint>
#include <span>

namespace brimo {

// Lines of a text are separated by the byte 0 (CR LF only in files).
inline constexpr uint8_t kSeparator = 0;

class TextView {
 public:
  TextView() = default;
  TextView(std::span<const uint8_t> first, std::span<const uint8_t> second)
      : first_(first), second_(second) {}

  uint16_t text_length() const { return uint16_t(first_.size() + second_.size()); }
  // p below text_length().
  uint8_t char_at(uint16_t p) const {
    return p < first_.size() ? first_[p] : second_[p - first_.size()];
  }
  // The characters from p (below text_length()) to the end of its run: a
  // scan over many characters reads them from here without asking for each.
  std::span<const uint8_t> run_from(uint16_t p) const {
    return p < first_.size() ? first_.subspan(p) : second_.subspan(p - first_.size());
  }

 private:
  std::span<const uint8_t> first_;
  std::span<const uint8_t> second_;
};

}  // namespace brimo
