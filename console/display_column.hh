#pragma once
// A column of the display, counted from 0: of the screen, from its left
// edge (where a cell is, where a box or a field begins), or of a line of
// text as it is shown, TABs expanded, from the line's start. Rows, widths
// and text positions stay numbers of their own, so a call that gives one of
// them where a column belongs no longer compiles.
#include "text/strong_position.hh"

namespace brimo {

struct Column : StrongPosition<Column> {
  using StrongPosition::StrongPosition;
};

}  // namespace brimo
