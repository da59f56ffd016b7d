#pragma once
// The deletion handlers of MovementKeys. Each first deletes a live selection
// and then does nothing more; otherwise it deletes around the cursor and gives
// back the new cursor position.
#include <cstdint>

#include "console/console.hh"
#include "editor/editor.hh"
#include "editor/movement.hh"

namespace brimo {

// Backspace: the character before the cursor (a separator joins two lines).
Movement delete_before(Console&, Editor&, uint16_t cursor);
// Del: the character at the cursor.
Movement delete_at(Console&, Editor&, uint16_t cursor);
// Shift-Backspace: from the line start to the cursor.
Movement delete_to_line_start(Console&, Editor&, uint16_t cursor);
// Shift-Del: from the cursor to the line end; the separator stays.
Movement delete_to_line_end(Console&, Editor&, uint16_t cursor);
// Ctrl-Backspace: the whole line with its separator.
Movement delete_line(Console&, Editor&, uint16_t cursor);

}  // namespace brimo
