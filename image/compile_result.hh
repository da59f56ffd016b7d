#pragma once
// What a successful compile leaves for the module link: the image, the number
// of image bits that program and gosub_table occupy, the DEBUG descriptors,
// and whether the program has DEBUG statements; beside them, the EEPROM
// locations that EEPROM directives wrote, where each instruction came from
// in the text, and the names SYMBOL gave variables.
#include <bitset>
#include <cstdint>

#include "image/debug_table.hh"
#include "image/eeprom_use.hh"
#include "image/image_format.hh"
#include "image/source_map.hh"
#include "image/variable_names.hh"

namespace brimo {

struct CompileResult {
  image::Bytes image{};
  uint16_t program_bits = 0;
  DebugTable debug;
  bool has_debug = false;
  // Bit a: EEPROM location a holds EEPROM directive data.
  std::bitset<image::kImageBytes> data_locations;
  SourceMap source;
  VariableNames names;
};

// How the program uses the EEPROM (image/eeprom_use.hh).
inline EepromUse eeprom_use(const CompileResult& result) {
  return eeprom_use(result.program_bits, result.data_locations);
}

}  // namespace brimo
