#pragma once
// What the editor shows of a program being stepped through on the module:
// the breakpoints on their lines (kept here, with the text), the line of
// the statement the program runs next, a note on the menu line and, while
// a session is on, a pane beside the text (on a wide screen) or below it.
// The application says what there is to show (SteppingSource); with no
// breakpoint and no session the editor screen is exactly the one without.
#include <cstdint>
#include <string>

#include "console/colour_table.hh"
#include "console/screen.hh"
#include "editor/breakpoints.hh"

namespace brimo {

// The part of the screen the pane takes.
struct PaneArea {
  uint8_t row = 0;  // its first screen row
  uint8_t rows = 0;
  Column col;  // its first screen column
  uint8_t columns = 0;
  bool beside = false;  // right of the text, or below it
};

// The line of the statement the program runs next, and how it is marked.
struct HereMark {
  enum class Kind : uint8_t { None, Halted, Fault };
  Kind kind = Kind::None;
  uint16_t line = 0;
};

struct Stepping;

class SteppingSource {
 public:
  // Brings the mark and the note up to date.
  virtual void describe(Stepping& stepping) = 0;
  // Draws the pane into its area.
  virtual void draw_pane(Screen& screen, const PaneArea& area) = 0;

 protected:
  ~SteppingSource() = default;
};

struct Stepping {
  Breakpoints breakpoints;
  SteppingSource* source = nullptr;
  // A session is on: the pane shows. Set and cleared by the commands that
  // begin and end it.
  bool session = false;
  // From the source, at each redraw.
  HereMark here;
  // The menu line's note of the session, in its colour.
  std::string note;
  ColourRole note_role = ColourRole::DialogText;
  // A note for the next redraw only (a key that does nothing here says
  // why); it goes at the next key.
  std::string flash;
};

// Where the pane goes on a screen of this size: beside the text from 120
// columns on, below it otherwise, leaving the text at least 5 rows.
PaneArea pane_area(const Screen& screen);

}  // namespace brimo
