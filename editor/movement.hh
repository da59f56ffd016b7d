#pragma once
// The movement handlers of MovementKeys: each is given the cursor position and
// gives back the new one. Up and Down keep the goal column of a run of
// vertical moves, so the loop must not forget it after them.
#include <cstdint>

#include "console/console.hh"
#include "editor/editor.hh"

namespace brimo {

struct Movement {
  uint16_t cursor;
  // Up and Down: the goal column stays valid for the next command.
  bool keeps_goal_column = false;
};

using MovementHandler = Movement (*)(Console&, Editor&, uint16_t cursor);

Movement move_left(Console&, Editor&, uint16_t cursor);
Movement move_right(Console&, Editor&, uint16_t cursor);
Movement move_up(Console&, Editor&, uint16_t cursor);
Movement move_down(Console&, Editor&, uint16_t cursor);
Movement move_home(Console&, Editor&, uint16_t cursor);
Movement move_end(Console&, Editor&, uint16_t cursor);
Movement page_up(Console&, Editor&, uint16_t cursor);
Movement page_down(Console&, Editor&, uint16_t cursor);
Movement text_start(Console&, Editor&, uint16_t cursor);
Movement text_end(Console&, Editor&, uint16_t cursor);
Movement word_left(Console&, Editor&, uint16_t cursor);
Movement word_right(Console&, Editor&, uint16_t cursor);
// Shift-Ins: selects the word at the cursor and puts the cursor at its start.
Movement select_word(Console&, Editor&, uint16_t cursor);
// Esc: drops the selection.
Movement drop_selection(Console&, Editor&, uint16_t cursor);

// The selecting form of a movement: anchors the selection, then moves.
template <MovementHandler move>
Movement selecting(Console& console, Editor& editor, uint16_t cursor);

}  // namespace brimo
