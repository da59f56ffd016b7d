#pragma once
// Builds program images field by field for the machine's tests, the way the
// compiler lays them out: header, instructions from bit 19, the final END,
// the gosub_table.
#include <cstdint>
#include <vector>

#include "compiler/image_format.hh"

namespace brimo::test {

namespace var {
constexpr uint8_t pin(int n) {
  return uint8_t(n);
}
constexpr uint8_t bit(int n) {
  return uint8_t(16 + n);
}
constexpr uint8_t b(int n) {
  return uint8_t(34 + n);
}
constexpr uint8_t w(int n) {
  return uint8_t(50 + 2 * n);
}
constexpr uint8_t kPins = 32, kDirs = 33, kPort = 48;
}  // namespace var

class ImageBuilder {
 public:
  using I = image::Instruction;

  ImageBuilder& bits(int count, uint32_t value) {
    for (int i = count - 1; i >= 0; --i) put(pos_++, (value >> i) & 1);
    return *this;
  }
  ImageBuilder& op(I i) { return bits(image::kInstructionBits, uint8_t(i)); }
  // Operands: a constant in the width its value picks, or a variable.
  ImageBuilder& k(uint16_t value) {
    const image::ConstantForm f = image::constant_form(value);
    return bits(3, f.prefix).bits(f.width, value);
  }
  ImageBuilder& v(uint8_t code) { return bits(1, 0).bits(6, code); }
  ImageBuilder& var(uint8_t code) { return bits(6, code); }
  ImageBuilder& addr(uint16_t a) { return bits(image::kAddressBits, a); }
  // A field to fill in later: returns its position.
  uint16_t reserve(int count) {
    const uint16_t at = pos_;
    pos_ = uint16_t(pos_ + count);
    return at;
  }
  void patch(uint16_t at, int count, uint32_t value) {
    const uint16_t keep = pos_;
    pos_ = at;
    bits(count, value);
    pos_ = keep;
  }
  uint16_t here() const { return pos_; }

  // GOSUB n, label, with its gosub_table entry.
  ImageBuilder& gosub(uint16_t label) {
    op(I::Gosub).bits(4, uint32_t(returns_.size())).addr(label);
    returns_.push_back(pos_);
    return *this;
  }
  // GOSUB n to a label not yet known: returns the label field to patch.
  uint16_t gosub_forward() {
    op(I::Gosub).bits(4, uint32_t(returns_.size()));
    const uint16_t field = reserve(image::kAddressBits);
    returns_.push_back(pos_);
    return field;
  }
  // READ/WRITE/NAP/SLEEP/DEBUG begin with the next instruction's address.
  uint16_t begin_next(I i) {
    op(i);
    return reserve(image::kAddressBits);
  }
  void end_next(uint16_t field) { patch(field, image::kAddressBits, pos_); }
  ImageBuilder& debug() {
    end_next(begin_next(I::Debug));
    return *this;
  }

  // The final END, header and gosub_table.
  image::Bytes finish() {
    op(I::End);
    const uint16_t table = pos_;
    for (uint16_t r : returns_) addr(r);
    const uint16_t program_bits = pos_;
    patch(image::kGosubTableBit, image::kAddressBits, table);
    patch(image::kDataLimitBit, 8, uint8_t(255 - program_bits / 8));
    return bytes_;
  }
  image::Bytes& bytes() { return bytes_; }

 private:
  void put(int bit, bool on) {
    if (bit >= image::kImageBits) return;
    uint8_t& byte = bytes_[size_t(bit / 8)];
    const uint8_t mask = uint8_t(0x80 >> (bit % 8));
    byte = uint8_t(on ? byte | mask : byte & ~mask);
  }
  image::Bytes bytes_{};
  uint16_t pos_ = image::kProgramStartBit;
  std::vector<uint16_t> returns_;
};

}  // namespace brimo::test
