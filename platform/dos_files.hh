#pragma once
// The DOS file services: open for reading, read, create, write and close, each
// reporting a DOS error code on failure (2 file not found, 3 path not found,
// 4 no handles, 5 access denied, 6 invalid handle, ...).
#include <cstdint>

namespace brimo::platform {

struct DosResult {
  uint16_t error = 0;  // 0: success (DOS never reports an error code 0)
  uint16_t value = 0;  // the handle, or the number of bytes read or written
  bool ok() const { return error == 0; }
};

class DosFiles {
 public:
  virtual ~DosFiles() = default;
  virtual DosResult open_read(const char* name) = 0;
  virtual DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count) = 0;
  virtual DosResult create(const char* name) = 0;
  virtual DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count) = 0;
  virtual DosResult close(uint16_t handle) = 0;
};

}  // namespace brimo::platform
