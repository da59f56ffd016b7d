#include "console/screen.hh"

#include <algorithm>

namespace brimo {

Screen::Screen(platform::Display& display)
    : display_(display), screen_save_(new Cell[platform::kMaxCells]) {}

void Screen::init_video() {
  full_screen_ = true;
  display_.enter_full_screen();
  if (display_.video_mode() == 7) {
    mono_adapter_ = true;
    colours_ = kMonochromeSet;
    syntax_ = kSyntaxMonochromeSet;
    stepping_ = kSteppingMonochromeSet;
  } else {
    display_.set_border(0);
    display_.set_bright_background(true);
    if (mono_requested_) {
      colours_ = kMonochromeSet;
      syntax_ = kSyntaxMonochromeSet;
      stepping_ = kSteppingMonochromeSet;
    }
    mono_adapter_ = false;
  }
  cells_ = display_.cells();
  display_.set_cursor_shape(0x20, 0);
  take_size();
  save_screen();
}

void Screen::take_size() {
  columns_ = display_.columns();
  uint8_t last = display_.last_row();
  rows_ = last == 0 ? 25 : uint8_t(last + 1);
  for (int r = 0; r < rows_; ++r) row_offsets_[r] = uint16_t(r * columns_);
}

bool Screen::follow_display_size() {
  if (!full_screen_ || !display_.size_changed()) return false;
  const int old_columns = columns_, old_rows = rows_;
  display_.take_new_size();
  cells_ = display_.cells();
  take_size();
  // The copy moves row by row within its storage: towards the end when rows_
  // get longer (from the last row on), towards the start otherwise.
  Cell* save = screen_save_.get();
  const Cell blank{0x20, 0x07};
  auto move_row = [&](int r) {
    Cell* to = save + size_t(r) * columns_;
    if (r >= old_rows) {
      std::fill(to, to + columns_, blank);
      return;
    }
    const Cell* from = save + size_t(r) * old_columns;
    int kept = std::min(old_columns, int(columns_));
    if (to > from)
      std::copy_backward(from, from + kept, to + kept);
    else if (to < from)
      std::copy(from, from + kept, to);
    std::fill(to + kept, to + columns_, blank);
  };
  if (columns_ > old_columns) {
    for (int r = rows_ - 1; r >= 0; --r) move_row(r);
  } else {
    for (int r = 0; r < rows_; ++r) move_row(r);
  }
  return true;
}

void Screen::restore_video() {
  full_screen_ = false;
  if (mono_adapter_) {
    display_.set_cursor_shape(11, 12);
  } else {
    display_.set_cursor_shape(6, 7);
  }
  restore_screen();
  display_.leave_full_screen();
}

void Screen::put_char(uint8_t ch) {
  if (!full_screen_) {
    display_.console_write(ch);
    return;
  }
  // A position set off the grid wraps like writing past the last cell does,
  // so no write ever lands outside display memory.
  uint16_t col = out_col_.value();
  if (col >= columns_) col %= columns_;
  if (out_row_ >= rows_) out_row_ %= rows_;
  cells_[row_offsets_[out_row_] + col] = Cell{ch, attr_};
  if (++col >= columns_) {
    col = 0;
    if (++out_row_ >= rows_) out_row_ = 0;
  }
  out_col_ = Column(col);
}

void Screen::put_cells(uint8_t row, Column col, const Cell* cells, uint16_t n) {
  size_t start = size_t(row_offsets_[row % rows_]) + col.value();
  size_t end = std::min(start + n, size_t(columns_) * rows_);
  if (start < end) std::copy(cells, cells + (end - start), cells_ + start);
}

void Screen::save_screen() {
  std::copy(cells_, cells_ + size_t(columns_) * rows_, screen_save_.get());
}

void Screen::restore_screen() {
  std::copy(screen_save_.get(), screen_save_.get() + size_t(columns_) * rows_, cells_);
}

}  // namespace brimo
