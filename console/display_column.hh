#pragma once
// A column of the display, counted from the left from 0: where a cell is,
// or where a box or a field begins. Rows stay plain numbers, so a call that
// gives a row where a column belongs no longer compiles.
#include "text/strong_position.hh"

namespace brimo {

struct Column : StrongPosition<Column> {
  using StrongPosition::StrongPosition;
};

}  // namespace brimo
