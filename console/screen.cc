#include "console/screen.hh"

#include <algorithm>

namespace brimo {

Screen::Screen(platform::Display& display)
    : display_(display), screen_save_(new Cell[platform::kMaxCells]) {}

void Screen::init_video() {
  full_screen = true;
  display_.enter_full_screen();
  if (display_.video_mode() == 7) {
    mono_adapter = true;
    colours = kMonochromeSet;
    syntax = kSyntaxMonochromeSet;
  } else {
    display_.set_border(0);
    display_.set_bright_background(true);
    if (mono_requested) {
      colours = kMonochromeSet;
      syntax = kSyntaxMonochromeSet;
    }
    mono_adapter = false;
  }
  cells_ = display_.cells();
  display_.set_cursor_shape(0x20, 0);
  take_size();
  save_screen();
}

void Screen::take_size() {
  columns = display_.columns();
  uint8_t last = display_.last_row();
  rows = last == 0 ? 25 : uint8_t(last + 1);
  for (int r = 0; r < rows; ++r) row_offsets_[r] = uint16_t(r * columns);
}

bool Screen::follow_display_size() {
  if (!full_screen || !display_.size_changed()) return false;
  const int old_columns = columns, old_rows = rows;
  display_.take_new_size();
  cells_ = display_.cells();
  take_size();
  // The copy moves row by row within its storage: towards the end when rows
  // get longer (from the last row on), towards the start otherwise.
  Cell* save = screen_save_.get();
  const Cell blank{0x20, 0x07};
  auto move_row = [&](int r) {
    Cell* to = save + size_t(r) * columns;
    if (r >= old_rows) {
      std::fill(to, to + columns, blank);
      return;
    }
    const Cell* from = save + size_t(r) * old_columns;
    int kept = std::min(old_columns, int(columns));
    if (to > from)
      std::copy_backward(from, from + kept, to + kept);
    else if (to < from)
      std::copy(from, from + kept, to);
    std::fill(to + kept, to + columns, blank);
  };
  if (columns > old_columns) {
    for (int r = rows - 1; r >= 0; --r) move_row(r);
  } else {
    for (int r = 0; r < rows; ++r) move_row(r);
  }
  return true;
}

void Screen::restore_video() {
  full_screen = false;
  if (mono_adapter) {
    display_.set_cursor_shape(11, 12);
  } else {
    display_.set_cursor_shape(6, 7);
  }
  restore_screen();
  display_.leave_full_screen();
}

void Screen::put_char(uint8_t ch) {
  if (!full_screen) {
    display_.console_write(ch);
    return;
  }
  // A position set off the grid wraps like writing past the last cell does,
  // so no write ever lands outside display memory.
  if (out_col >= columns) out_col %= columns;
  if (out_row >= rows) out_row %= rows;
  cells_[row_offsets_[out_row] + out_col] = Cell{ch, attr};
  if (++out_col >= columns) {
    out_col = 0;
    if (++out_row >= rows) out_row = 0;
  }
}

void Screen::put_cells(uint8_t row, uint8_t col, const Cell* cells, uint16_t n) {
  size_t start = size_t(row_offsets_[row % rows]) + col;
  size_t end = std::min(start + n, size_t(columns) * rows);
  if (start < end) std::copy(cells, cells + (end - start), cells_ + start);
}

void Screen::save_screen() {
  std::copy(cells_, cells_ + size_t(columns) * rows, screen_save_.get());
}

void Screen::restore_screen() {
  std::copy(screen_save_.get(), screen_save_.get() + size_t(columns) * rows, cells_);
}

}  // namespace brimo
