#pragma once
// What each of the module's 256 EEPROM bytes holds after a download: program
// (the instructions and the gosub_table, from image byte 0 up), EEPROM
// directive data, or nothing.
#include <array>
#include <bitset>
#include <cstdint>

namespace brimo {

enum class EepromUse : uint8_t { Free, Program, Data };

struct EepromMap {
  std::array<EepromUse, 256> at{};  // by EEPROM address (image byte 255 - address)
  int program = 0;
  int data = 0;
  int free = 256;
};

// The program's bits (rounded up to whole bytes) count from image byte 0;
// a data location inside them counts as data.
EepromMap eeprom_map(uint16_t program_bits, const std::bitset<256>& data_locations);

}  // namespace brimo
