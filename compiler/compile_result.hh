#pragma once
// What a successful compile leaves for the module link: the image, the number
// of image bits that program and gosub_table occupy, the DEBUG descriptors,
// and whether the program has DEBUG statements.
#include <array>
#include <cstddef>
#include <cstdint>

#include "compiler/image_format.hh"

namespace brimo {

struct DebugEntry {
  uint16_t key;         // the bit address that the DEBUG instruction carries
  uint16_t descriptor;  // where its DebugDescriptor starts in the store
};

// A store of 1024 bytes: one 4-byte entry per DEBUG statement (key, then
// descriptor offset, each low byte first), then the descriptors.
struct DebugTable {
  static constexpr int kStoreBytes = 1024;
  std::array<uint8_t, kStoreBytes> store{};
  uint16_t entry_count = 0;

  DebugEntry entry(int i) const {
    const uint8_t* e = &store[size_t(i) * 4];
    return {uint16_t(e[0] | e[1] << 8), uint16_t(e[2] | e[3] << 8)};
  }
};

struct CompileResult {
  image::Bytes image{};
  uint16_t program_bits = 0;
  DebugTable debug;
  bool has_debug = false;
};

}  // namespace brimo
