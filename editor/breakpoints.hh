#pragma once
// The lines that hold breakpoints. They belong to the text, not to the
// file: nothing of them is saved. Told of every change to the text, they
// follow their lines: lines inserted or deleted above move them, a line
// deleted whole takes its breakpoint with it, and a line joined to the one
// above brings its breakpoint there.
#include <array>
#include <cstdint>
#include <span>

#include "editor/text_buffer.hh"

namespace brimo {

class Breakpoints final : public TextObserver {
 public:
  static constexpr int kCapacity = 256;

  // Sets or clears the breakpoint on a line (from 1); false when a new one
  // does not fit.
  bool toggle(uint16_t line);
  bool has(uint16_t line) const;
  void clear() { count_ = 0; }
  // In rising order.
  std::span<const uint16_t> lines() const {
    return std::span<const uint16_t>(lines_.data(), size_t(count_));
  }
  bool empty() const { return count_ == 0; }
  // Changes at each change of the set, so that a copy made from it can
  // tell it is out of date.
  uint32_t revision() const { return revision_; }

  void replacing(const TextBuffer& text, uint16_t p, uint16_t count, const uint8_t* inserted,
                 uint16_t n) override;

 private:
  std::array<uint16_t, kCapacity> lines_{};
  int count_ = 0;
  uint32_t revision_ = 0;
};

// The line (from 1) of a text position.
uint16_t line_of(const TextBuffer& text, uint16_t p);

}  // namespace brimo
