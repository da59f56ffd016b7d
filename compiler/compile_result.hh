#pragma once
// What a successful compile leaves for the module link: the image, the number
// of image bits that program and gosub_table occupy, the DEBUG descriptors,
// and whether the program has DEBUG statements.
#include <algorithm>
#include <bitset>
#include <cstdint>

#include "image/debug_table.hh"
#include "image/image_format.hh"

namespace brimo {

struct CompileResult {
  image::Bytes image{};
  uint16_t program_bits = 0;
  DebugTable debug;
  bool has_debug = false;
  // The EEPROM locations that EEPROM directives wrote.
  std::bitset<image::kImageBytes> data_locations;
};

// How a compiled program uses the EEPROM's 256 bytes: the program's bytes
// are those that data may not use, every location from the data limit up
// (which takes one byte more than the program's bits fill when they end
// exactly at a byte's end); data bytes are the locations that EEPROM
// directives wrote; the rest are free.
struct EepromUse {
  int program_bytes;
  int data_bytes;
  int free_bytes;
};
inline EepromUse eeprom_use(const CompileResult& result) {
  // Computed from program_bits: a program that fills the image wraps the
  // header's byte.
  const int program = std::min(image::kImageBytes, 1 + result.program_bits / 8);
  const int data = int(result.data_locations.count());
  return {program, data, image::kImageBytes - program - data};
}

}  // namespace brimo
