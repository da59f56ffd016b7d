#pragma once
// The area a file is read into before it replaces the text, reserved once at
// startup: a read that fails or a file too large for the text then leaves the
// text as it was.
#include <cstdint>
#include <memory>

namespace brimo {

struct LoadArea {
  LoadArea() : bytes(new uint8_t[65536]) {}
  std::unique_ptr<uint8_t[]> bytes;
};

}  // namespace brimo
