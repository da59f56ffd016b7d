#pragma once
// The Pot tool's pin dialog keys: Esc cancels, Enter goes on, Left and Right
// step through the pins 0 to 7 with wrap-around, a digit 0 to 7 picks its pin.
#include <cstdint>

#include "console/key_code.hh"

namespace brimo {

enum class PinStep { Stay, Go, Cancel };

PinStep pin_key(uint8_t& pin, KeyCode key);

}  // namespace brimo
