#pragma once
// How a program uses the EEPROM's 256 bytes, byte by byte and in all.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>

#include "image/image_format.hh"

namespace brimo {

enum class EepromByte : uint8_t { Free, Program, Data };

struct EepromUse {
  std::array<EepromByte, image::kImageBytes> at{};  // by EEPROM address
  int program_bytes = 0;
  int data_bytes = 0;
  int free_bytes = image::kImageBytes;
};

// Program bytes are those that data may not use: every location from the
// data limit up, which is one byte more than the program's bits fill when
// they end exactly at a byte's end, and every location when the program
// fills the image. Data bytes are the locations that EEPROM directives
// wrote, also one under the program's bits (the Pot program's pin); the
// rest are free.
inline EepromUse eeprom_use(uint16_t program_bits,
                            const std::bitset<image::kImageBytes>& data_locations) {
  EepromUse use;
  const int program_reach = std::min(image::kImageBytes, 1 + program_bits / 8);
  for (int address = 0; address < image::kImageBytes; ++address) {
    EepromByte& b = use.at[size_t(address)];
    if (data_locations.test(size_t(address))) {
      b = EepromByte::Data;
      ++use.data_bytes;
    } else if (image::kImageBytes - 1 - address < program_reach) {
      b = EepromByte::Program;
      ++use.program_bytes;
    }
  }
  use.free_bytes = image::kImageBytes - use.program_bytes - use.data_bytes;
  return use;
}

}  // namespace brimo
