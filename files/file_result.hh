#pragma once
// The outcome of a load or a save: success, or a 16-bit file error code. The
// codes are the DOS file services' own plus two of the program's: 0 for a
// write that took fewer bytes than asked (the disk is full), and 0xFF for a
// text that does not fit.
#include <cstdint>

namespace brimo {

inline constexpr uint16_t kShortWrite = 0x00;
inline constexpr uint16_t kTextTooLarge = 0xFF;

struct FileResult {
  bool ok = true;
  uint16_t code = 0;  // the error code when not ok

  static FileResult success() { return {}; }
  static FileResult failure(uint16_t code) { return {false, code}; }
};

}  // namespace brimo
