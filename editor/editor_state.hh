#pragma once
// The cursor, the selection and the view.
#include <algorithm>
#include <cstdint>

#include "console/display_column.hh"

namespace brimo {

struct SelectionRange {
  uint16_t start;
  uint16_t count;
};

struct EditorState {
  uint16_t cursor = 0;
  uint16_t anchor = 0;
  // 0: no selection. A selecting command sets 2; each pass of the editor loop
  // lowers it by one, so a selection lives through one further command.
  uint8_t selection_count = 0;
  uint16_t top_line = 0;
  // Display columns go past 65,535 on a line of TABs.
  uint32_t left_column = 0;
  Column goal_column;
  bool goal_column_valid = false;
  uint16_t window_width = 76;
  uint16_t window_height = 21;

  SelectionRange selection_range() const {
    uint16_t start = std::min(cursor, anchor);
    return {start, uint16_t(std::max(cursor, anchor) - start)};
  }
};

}  // namespace brimo
