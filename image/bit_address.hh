#pragma once
// The address of a bit in the program image (image_format.hh tells which bit
// of which byte), 0 to 2047: where an instruction or a field starts.
#include "text/strong_position.hh"

namespace brimo {

struct BitAddress : StrongPosition<BitAddress> {
  using StrongPosition::StrongPosition;
};

}  // namespace brimo
