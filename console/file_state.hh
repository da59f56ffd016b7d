#pragma once
// The current file name, and the command line's request to load it at once.
#include <array>
#include <cstdint>

namespace brimo {

struct FileState {
  // Up to 32 characters, upper-cased as typed, then NUL; the last byte is always NUL.
  std::array<uint8_t, 33> file_name{};
  bool load_at_start = false;
};

}  // namespace brimo
