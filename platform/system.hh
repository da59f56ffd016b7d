#pragma once
// The operating system's version and its active code page.
#include <cstdint>

namespace brimo::platform {

struct DosVersion {
  uint8_t major;
  uint8_t minor;
};

class System {
 public:
  virtual ~System() = default;
  virtual DosVersion dos_version() = 0;
  // The global code page; only asked from version 3.30 on.
  virtual uint16_t code_page() = 0;
};

}  // namespace brimo::platform
