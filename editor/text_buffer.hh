#pragma once
// The source text as a gap buffer of at most 65,535 characters in one fixed
// storage area of 65,536 bytes. Lines are separated by the byte 0; files use
// CR LF, and the two conversions translate between the forms.
#include <cstdint>
#include <memory>
#include <span>

#include "console/display_column.hh"
#include "text/text_view.hh"

namespace brimo {

inline constexpr uint16_t kMaxText = 65535;

class TextBuffer;

// Told of every change to the text just before it is made, while the text
// still reads as before: `count` characters at `p` give way to the `n`
// bytes of `inserted`. The edit history is one.
class TextObserver {
 public:
  virtual void replacing(const TextBuffer& text, uint16_t p, uint16_t count,
                         const uint8_t* inserted, uint16_t n) = 0;

 protected:
  ~TextObserver() = default;
};

class TextBuffer {
 public:
  TextBuffer();

  // Set by every change; cleared by a load or a save that reached the file.
  bool modified = false;

  uint16_t text_length() const { return text_length_; }
  uint8_t char_at(uint16_t p) const { return storage_[offset_of(p)]; }
  // The text read-only, for the compiler.
  TextView view() const {
    return {std::span<const uint8_t>(storage_.get(), gap_start_),
            std::span<const uint8_t>(storage_.get() + gap_end_, text_length_ - gap_start_)};
  }
  operator TextView() const { return view(); }

  // The changes. None checks its arguments: the text stays within 65,535
  // characters and the positions within it, as the callers make sure.
  uint16_t insert_char(uint16_t p, uint8_t ch);
  void delete_char(uint16_t p);
  // n bytes inserted at p; gives the position after them.
  uint16_t insert_run(uint16_t p, const uint8_t* bytes, uint16_t n);
  // n characters deleted at p.
  void delete_run(uint16_t p, uint16_t n);
  // The whole text replaced by n bytes in the edit form.
  void assign(const uint8_t* bytes, uint16_t n);
  // The whole text replaced by a file's n bytes (n < 65,535), which are
  // brought to the edit form in place first; `modified` is clear afterwards,
  // since the text is then the file's.
  void load_disk_form(uint8_t* file_bytes, uint16_t n);

  // At most one observer; nullptr for none.
  void observe(TextObserver* observer) { observer_ = observer; }
  // A second one, told after it: what follows the text's lines.
  void observe_lines(TextObserver* observer) { lines_observer_ = observer; }

  // Every change counts one revision and lowers the change mark to the first
  // position it touches, so that what is worked out from the text can tell
  // that it is out of date and how much of it still holds: nothing before
  // the mark has changed since the mark was last cleared. Assist mode's
  // colours are what keeps the mark.
  uint32_t revision() const { return revision_; }
  uint16_t change_mark() const { return change_mark_; }
  void clear_change_mark() { change_mark_ = 0xFFFF; }

  void close_gap();
  // Whether the text lies at storage offsets 0 to text_length - 1, as it
  // does after close_gap and to_disk_form; data() is then the text.
  bool contiguous() const { return gap_end_ == 0; }
  const uint8_t* data() const { return storage_.get(); }

  // Line navigation.
  uint16_t line_start(uint16_t p) const;
  uint16_t line_end(uint16_t p) const;
  uint16_t previous_line_start(uint16_t p) const;
  uint16_t next_line_start(uint16_t p) const;
  static uint16_t advance_column(uint16_t column, uint8_t ch) {
    return ch == '\t' ? uint16_t((column | 7) + 1) : uint16_t(column + 1);
  }
  // The column of the line that p is shown at, TABs expanded.
  Column display_column(uint16_t p) const { return Column(uint16_t(wide_display_column(p))); }
  // The same column without the 16-bit wrap: 8,192 TABs reach 65,536.
  uint32_t wide_display_column(uint16_t p) const;
  // The position in p's line shown at the goal column, or on the TAB that
  // covers it, or the line's end when the line is shorter.
  uint16_t seek_goal_column(uint16_t p, Column goal_column) const;

  // Conversions between the edit form and the file form, used by a save
  // around the write: together they give the same text back, so the
  // observer is not told of them (they still set `modified`, as every edit).
  bool to_disk_form();
  void from_disk_form(bool keep_separators);

 private:
  void move_gap(uint16_t target);
  void notify(uint16_t p, uint16_t count, const uint8_t* inserted, uint16_t n) {
    ++revision_;
    if (p < change_mark_) change_mark_ = p;
    if (observer_) observer_->replacing(*this, p, count, inserted, n);
    if (lines_observer_) lines_observer_->replacing(*this, p, count, inserted, n);
  }
  // The changes as the conversions make them, unobserved.
  uint16_t put_char(uint16_t p, uint8_t ch);
  void drop_chars(uint16_t p, uint16_t n);
  // Storage offset of a position (the same mapping as char_at). The positions
  // below gap_start and those from it on are each contiguous in storage.
  uint16_t offset_of(uint16_t p) const {
    return p < gap_start_ ? p : uint16_t(p - gap_start_ + gap_end_);
  }

  std::unique_ptr<uint8_t[]> storage_;
  uint16_t text_length_ = 0;
  // Where the gap lies: positions below gap_start_ are at their own offsets.
  uint16_t gap_start_ = 0;
  // Storage offset of the first byte after the gap; 0 stands for 65,536
  // (nothing after the gap).
  uint16_t gap_end_ = 0;
  TextObserver* observer_ = nullptr;
  TextObserver* lines_observer_ = nullptr;
  uint32_t revision_ = 0;
  uint16_t change_mark_ = 0;
};

// Brings a file's bytes to the edit form in place (CR LF, a lone CR and a
// lone LF end a line; TAB stays; other control bytes go; a Ctrl-Z ends the
// text) and gives the new length. With keep_separators, bytes 0 stay too.
// `changed` tells whether any byte before the end went or was replaced.
uint16_t to_edit_form(uint8_t* bytes, uint16_t n, bool keep_separators, bool& changed);

}  // namespace brimo
