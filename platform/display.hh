#pragma once
// The text display underneath the program: the console before full-screen
// mode, the video services, and the cell grid of display memory.
#include <cstdint>

namespace brimo::platform {

// One display cell: a character of the PC character set and its attribute.
struct Cell {
  uint8_t ch = 0x20;
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The largest grid a display offers: 255 columns by 255 rows.
inline constexpr int kMaxCells = 255 * 255;

class Display {
 public:
  virtual ~Display() = default;

  // Console output, used only before full-screen mode and after it; CR and LF
  // are line controls there.
  virtual void console_write(uint8_t ch) = 0;

  // The current video mode: 7 is the monochrome adapter, anything else colour text.
  virtual uint8_t video_mode() = 0;
  virtual void set_border(uint8_t colour) = 0;
  // Attribute bit 7 as bright background (true) instead of blinking.
  virtual void set_bright_background(bool bright) = 0;
  // Cursor shape; a start line of 0x20 hides the cursor.
  virtual void set_cursor_shape(uint8_t start, uint8_t end) = 0;

  // The column count and the number of the last row as the BIOS keeps them.
  virtual uint8_t columns() = 0;
  virtual uint8_t last_row() = 0;

  // Display memory: columns() x rows cells, row after row. The program writes
  // them directly; the implementation shows them.
  virtual Cell* cells() = 0;

  // Brings what the user sees up to date with the cells, for work that may
  // take a while before the next key wait (a display that shows the cells as
  // they are written has nothing to do).
  virtual void update() {}
  // The same during long work without key waits (the module link's), when
  // the last update is old enough; cheap enough to call as often as one
  // likes.
  virtual void update_if_due() {}
  // Around work that waits for nothing and may or may not take a while (a
  // file read): what the user sees is brought up to date should the work
  // last longer than a moment, so that quick work costs nothing on the
  // screen. Every busy_begin is followed by a busy_end.
  virtual void busy_begin() { update(); }
  virtual void busy_end() {}

  // Full-screen mode begins or ends (the terminal's alternate screen).
  virtual void enter_full_screen() {}
  virtual void leave_full_screen() {}

  // The display has another size than its cells (a terminal window that was
  // resized); take_new_size lays the cells out afresh at that size, after
  // which columns() and last_row() report it. A display never changes size
  // on its own: the cells keep their layout until the program takes it.
  virtual bool size_changed() { return false; }
  virtual void take_new_size() {}
};

}  // namespace brimo::platform
