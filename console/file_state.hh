#pragma once
// The current file name and the flags that the command line and the file
// dialogs share.
#include <array>
#include <cstdint>

namespace brimo {

struct FileState {
  // Up to 32 characters, upper-cased as typed, then NUL; the last byte is always NUL.
  std::array<uint8_t, 33> file_name{};
  bool load_at_start = false;
  bool save_requested = false;
  bool quit_after_save = false;
};

}  // namespace brimo
