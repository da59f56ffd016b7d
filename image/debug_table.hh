#pragma once
// The DEBUG statements of a compiled program, kept on the PC beside its
// image: the module's records carry only a statement's key, and the DEBUG
// display finds what to show for it here. The descriptors' bytes are in
// image_format.hh.
#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace brimo
