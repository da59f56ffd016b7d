#pragma once
// The DEBUG text area: rows of 32 characters with a write position, and the
// renderer that turns a DEBUG statement's descriptor and a module record into
// text in it. It needs no screen, so brimoc run prints DEBUG output through the
// same code; the DEBUG window draws the visible rows after each record.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "image/compile_result.hh"
#include "image/image_format.hh"
#include "image/variable_code.hh"
#include "link/link_layer.hh"

namespace brimo {

class DebugText {
 public:
  static constexpr int kColumns = 32;
  static constexpr int kMaxRows = 50;

  // `rows` visible rows (1 to 50); one spare row below them always holds
  // spaces and moves up when the area scrolls.
  explicit DebugText(uint8_t rows);

  uint8_t rows() const { return rows_; }
  // 0 to rows * 32; a multiple of 32 is the start of a row, rows * 32 means
  // the visible area is full.
  uint16_t position() const { return position_; }
  bool row_started() const { return position_ % kColumns != 0; }
  // The row the write position is in (for a full area, the last visible one).
  int current_row() const;
  std::span<const uint8_t, kColumns> row(int r) const {
    return std::span<const uint8_t, kColumns>(&chars_[size_t(r) * kColumns], kColumns);
  }

  // Fills the area with spaces and puts the position at 0.
  void clear();
  // Stores one character at the position and advances it; a full area first
  // scrolls up one row.
  void write(uint8_t ch);
  // A space, then spaces up to the next row start.
  void cr();
  // A named item starts on a row of its own: CR unless at a row start.
  void start_item();

  // Called with a row's 32 characters each time the write position leaves
  // it: when its last cell is written, or when CLS abandons it part-way.
  std::function<void(std::span<const uint8_t, kColumns>)> row_left;

 private:
  uint8_t rows_;
  uint16_t position_ = 0;
  std::array<uint8_t, size_t(kMaxRows + 1) * kColumns> chars_;
};

// A module variable's value and class, as a record carries it: RAM byte k is
// record offset 16 + k, except RAM byte 0 (the pins), taken from offset 6.
struct VariableValue {
  uint16_t value = 0;
  image::VariableClass cls = image::VariableClass::None;
};
VariableValue fetch_value(const ModuleRecord& record, uint8_t code);

// Unsigned decimal without leading zeros ("0" for zero).
template <class Out>
void write_decimal(uint16_t value, Out&& out) {
  static constexpr uint16_t kPowers[] = {10000, 1000, 100, 10, 1};
  bool started = false;
  for (uint16_t power : kPowers) {
    uint8_t digit = uint8_t(value / power);
    value = uint16_t(value % power);
    if (digit != 0 || started || power == 1) {
      out(uint8_t('0' + digit));
      started = true;
    }
  }
}

// Digits a class is shown with: hexadecimal 1, 2, 4; binary 1, 8, 16.
constexpr int hex_digits(image::VariableClass cls) {
  return cls == image::VariableClass::Word ? 4 : cls == image::VariableClass::Byte ? 2 : 1;
}
constexpr int binary_digits(image::VariableClass cls) {
  return cls == image::VariableClass::Word ? 16 : cls == image::VariableClass::Byte ? 8 : 1;
}

template <class Out>
void write_hex(uint16_t value, image::VariableClass cls, Out&& out) {
  for (int d = hex_digits(cls) - 1; d >= 0; --d) {
    uint8_t nibble = (value >> (4 * d)) & 0xF;
    out(uint8_t(nibble < 10 ? '0' + nibble : 'A' + nibble - 10));
  }
}

template <class Out>
void write_binary(uint16_t value, image::VariableClass cls, Out&& out) {
  for (int b = binary_digits(cls) - 1; b >= 0; --b) out(uint8_t((value >> b) & 1 ? '1' : '0'));
}

// The descriptor of the first DebugTable entry whose key equals `key`, from
// its start to the end of the store; nothing when no entry has that key.
std::optional<std::span<const uint8_t>> find_descriptor(const DebugTable& table, uint16_t key);

// Renders one descriptor up to its end byte (or the end of the span) into
// the text, with the values taken from the record.
void render_descriptor(DebugText& text, std::span<const uint8_t> descriptor,
                       const ModuleRecord& record);

// Looks up the record's DEBUG key (offsets 8 and 9) and renders its
// descriptor; false when no statement has that key (nothing is written).
bool render_record(DebugText& text, const DebugTable& table, const ModuleRecord& record);

}  // namespace brimo
