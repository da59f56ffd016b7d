#pragma once
// How keys turn a simulated pot, the same in the Module window and in the
// Pot tool: Up or + and Down or - by 10, PgUp and PgDn by 100, each onto the
// grid of its step; Home to 0, End to the top of the pot's turn. Turned up,
// a pot stops at the top of its turn; a reading above it (typed) only goes
// down.
#include <cstdint>
#include <optional>

#include "console/key_code.hh"

namespace brimo {

inline constexpr uint16_t kPotStep = 10;
inline constexpr uint16_t kPotBigStep = 100;

// The reading after the key, or nothing for a key that does not turn a pot.
std::optional<uint16_t> turned_pot(KeyCode code, uint16_t raw);

}  // namespace brimo
