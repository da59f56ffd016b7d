#pragma once
// The Pot tool's built-in measuring program, written straight into the image
// instead of compiled: READ 0, B0; POT B0, 0, B1; DEBUG; GOTO back to the POT;
// END. The module reads the pin from EEPROM address 0 and sends a record after
// every measurement.
#include <cstddef>
#include <cstdint>

#include "image/compile_result.hh"

namespace brimo {

// The image bytes the program takes.
inline constexpr int kPotProgramBytes = 14;

// Image bytes 0 to 13 the program, byte 255 (EEPROM address 0) the pin,
// every other byte 0; program_bits 2047, no DEBUG; EEPROM location 0 is the
// one data location, and no text is behind the instructions.
void load_pot_program(CompileResult& workspace, uint8_t pin);

}  // namespace brimo
