#pragma once
// A position in a text: the index of one of its characters, or the text's
// length for the place after the last one.
#include "text/strong_position.hh"

namespace brimo {

struct TextPosition : StrongPosition<TextPosition> {
  using StrongPosition::StrongPosition;
};

}  // namespace brimo
