#pragma once
// The editor screen: keeping the cursor in view, and repainting the frame,
// the menu line and every text row from the text and the editing state (and,
// in assist mode, from what the compiler says about the text).
#include "console/console.hh"
#include "editor/editor.hh"

namespace brimo {

// Moves top_line and left_column by the least amount that shows the cursor.
void scroll_to_cursor(Editor& editor);
// Writes the whole editor screen; changes no editing state. In assist mode
// it first has the assist source bring the colours and the note up to date.
void redraw_editor(Console& console, Editor& editor);

}  // namespace brimo
