#pragma once
// The source text as a gap buffer of at most 65,535 characters in one fixed
// storage area of 65,536 bytes. Lines are separated by the byte 0; files use
// CR LF, and the two conversions translate between the forms.
#include <cstdint>
#include <memory>
#include <span>

#include "console/text_view.hh"

namespace brimo {

inline constexpr uint16_t kMaxText = 65535;

class TextBuffer {
 public:
  TextBuffer();

  uint16_t text_length = 0;
  uint16_t gap_start = 0;
  // Storage offset of the first byte after the gap; 0 stands for 65,536
  // (nothing after the gap).
  uint16_t gap_end = 0;
  bool modified = false;

  uint8_t char_at(uint16_t p) const {
    return storage_[p < gap_start ? p : uint16_t(p - gap_start + gap_end)];
  }
  // The text read-only, for the compiler.
  TextView view() const {
    return {std::span<const uint8_t>(storage_.get(), gap_start),
            std::span<const uint8_t>(storage_.get() + gap_end, text_length - gap_start)};
  }
  operator TextView() const { return view(); }
  uint16_t insert_char(uint16_t p, uint8_t ch);
  void delete_char(uint16_t p);
  void close_gap();

  // Line navigation.
  uint16_t line_start(uint16_t p) const;
  uint16_t line_end(uint16_t p) const;
  uint16_t previous_line_start(uint16_t p) const;
  uint16_t next_line_start(uint16_t p) const;
  static uint16_t advance_column(uint16_t column, uint8_t ch) {
    return ch == '\t' ? uint16_t((column | 7) + 1) : uint16_t(column + 1);
  }
  uint16_t display_column(uint16_t p) const;
  uint16_t seek_goal_column(uint16_t p, uint16_t goal_column) const;

  // Conversions between the edit form and the file form.
  bool to_disk_form();
  void from_disk_form(bool keep_separators);

  // The raw storage: loading reads a file into it from offset 0, saving writes
  // it from offset 0 after to_disk_form.
  uint8_t* storage() { return storage_.get(); }
  const uint8_t* storage() const { return storage_.get(); }

 private:
  void move_gap(uint16_t target);
  // Storage offset of a position (the same mapping as char_at). The positions
  // below gap_start and those from it on are each contiguous in storage.
  uint16_t offset_of(uint16_t p) const {
    return p < gap_start ? p : uint16_t(p - gap_start + gap_end);
  }
  std::unique_ptr<uint8_t[]> storage_;
};

}  // namespace brimo
