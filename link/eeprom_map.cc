/*
 * Sorts the 256 EEPROM addresses by use, testing for data first so that no address is counted
 * twice.
 */
#include "link/eeprom_map.hh"

namespace brimo {

EepromMap eeprom_map(uint16_t program_bits, const std::bitset<256>& data_locations) {
  EepromMap map;
  // 20 bits round up to 3 bytes, which are addresses 255, 254 and 253.
  const int program_bytes = (program_bits + 7) / 8;
  for (int address = 0; address < 256; ++address) {
    EepromUse& use = map.at[size_t(address)];
    if (data_locations.test(size_t(address))) {
      use = EepromUse::Data;
      ++map.data;
    } else if (255 - address < program_bytes) {
      use = EepromUse::Program;
      ++map.program;
    }
  }
  map.free = 256 - map.program - map.data;
  return map;
}

}  // namespace brimo
