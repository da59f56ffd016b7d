#pragma once
// What a successful compile leaves for the module link: the image, the number
// of image bits that program and gosub_table occupy, the DEBUG descriptors,
// and whether the program has DEBUG statements.
#include <cstdint>

#include "image/debug_table.hh"
#include "image/image_format.hh"

namespace brimo {

struct CompileResult {
  image::Bytes image{};
  uint16_t program_bits = 0;
  DebugTable debug;
  bool has_debug = false;
};

}  // namespace brimo
