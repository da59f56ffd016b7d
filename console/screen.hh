#pragma once
// The text screen: its size, the output position and attribute that put_char
// writes with, the colour table in force, and the copy of the screen taken at
// startup and put back at the end.
#include <array>
#include <cstdint>
#include <memory>

#include "console/colour_table.hh"
#include "console/display_column.hh"
#include "platform/display.hh"

namespace brimo {

using platform::Cell;

class Screen {
 public:
  explicit Screen(platform::Display& display);

  // Before init_video: the monochrome attribute set, whatever the adapter.
  void request_mono() { mono_requested_ = true; }
  bool mono_requested() const { return mono_requested_; }
  // After init_video: whether the display is a monochrome adapter.
  bool mono_adapter() const { return mono_adapter_; }
  bool full_screen() const { return full_screen_; }
  uint8_t columns() const { return columns_; }
  uint8_t rows() const { return rows_; }
  // The output position and attribute that put_char writes with.
  Column out_col() const { return out_col_; }
  uint8_t out_row() const { return out_row_; }
  uint8_t attr() const { return attr_; }
  void set_attr(uint8_t attr) { attr_ = attr; }
  const ColourTable& colours() const { return colours_; }
  // Assist mode's colours of the text, of the same set as the colours.
  const SyntaxColours& syntax() const { return syntax_; }
  const SteppingColours& stepping() const { return stepping_; }

  void init_video();
  void restore_video();
  void put_char(uint8_t ch);
  // Copies n prepared cells into a row from a column on.
  void put_cells(uint8_t row, Column col, const Cell* cells, uint16_t n);
  void save_screen();
  void restore_screen();
  // When the display has another size (a resized terminal window): takes it,
  // lays the rows and the startup copy out at that size (cut or padded with
  // blank cells) and returns true. In full-screen mode only.
  bool follow_display_size();
  // Shows the cells now, before work that waits for no key.
  void update() { display_.update(); }
  // The same when the last update is old enough.
  void update_if_due() { display_.update_if_due(); }
  // Shows the cells should the work of the guard's lifetime take a while.
  class Busy {
   public:
    explicit Busy(Screen& screen) : display_(screen.display_) { display_.busy_begin(); }
    ~Busy() { display_.busy_end(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    platform::Display& display_;
  };

  void set_colour(ColourRole role) { attr_ = colours_.attr(role); }
  uint8_t colour(ColourRole role) const { return colours_.attr(role); }
  uint8_t frame(FrameChar f) const { return colours_.frame(f); }
  void move_to(Column col, uint8_t row) {
    out_col_ = col;
    out_row_ = row;
  }

  platform::Display& display() { return display_; }

 private:
  // Columns, rows and row offsets from the display.
  void take_size();

  uint8_t columns_ = 80;
  uint8_t rows_ = 25;
  Column out_col_;
  uint8_t out_row_ = 0;
  uint8_t attr_ = 0x07;
  bool full_screen_ = false;
  bool mono_requested_ = false;
  bool mono_adapter_ = false;
  ColourTable colours_ = kColourSet;
  SyntaxColours syntax_ = kSyntaxColourSet;
  SteppingColours stepping_ = kSteppingColourSet;

  platform::Display& display_;
  Cell* cells_ = nullptr;
  std::array<uint16_t, 256> row_offsets_{};
  // The startup copy. It holds the largest grid a display offers (255 x 255),
  // reserved once.
  std::unique_ptr<Cell[]> screen_save_;
};

}  // namespace brimo
