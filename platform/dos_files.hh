#pragma once
// The DOS file services: open for reading, read, create, write and close, each
// reporting a DOS error code on failure (2 file not found, 3 path not found,
// 4 no handles, 5 access denied, 6 invalid handle, ...).
//
// A file made with `create` replaces the file of that name only when it is
// closed: until then the old file stays as it was, and `discard` drops the new
// one. So a save that fails half-way never damages the file it was to replace.
// Only files are read and written: a name that stands for a device or the
// like is refused with "access denied" rather than waited on.
#include <cstdint>
#include <string>

namespace brimo::platform {

struct DosResult {
  uint16_t error = 0;  // 0: success (DOS never reports an error code 0)
  uint16_t value = 0;  // the handle, or the number of bytes read or written
  bool ok() const { return error == 0; }
};

// Error codes of the DOS file services.
namespace dos_error {
inline constexpr uint16_t FileNotFound = 2;
inline constexpr uint16_t PathNotFound = 3;
inline constexpr uint16_t NoHandles = 4;
inline constexpr uint16_t AccessDenied = 5;
inline constexpr uint16_t InvalidHandle = 6;
inline constexpr uint16_t GeneralFailure = 0x1F;
inline constexpr uint16_t DiskFull = 0x27;
}  // namespace dos_error

class DosFiles {
 public:
  virtual ~DosFiles() = default;
  virtual DosResult open_read(const char* name) = 0;
  // Reads up to count bytes; fewer come back only at the end of the file.
  virtual DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count) = 0;
  // A new, empty file that takes the name's place at close.
  virtual DosResult create(const char* name) = 0;
  // Writes count bytes; on a full disk fewer are written and no error is reported.
  virtual DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count) = 0;
  // Closes the handle; for a created file this puts it in place of the name,
  // and a failure leaves the old file as it was.
  virtual DosResult close(uint16_t handle) = 0;
  // Closes a created file without putting it in place: the old file stays.
  virtual DosResult discard(uint16_t handle) { return close(handle); }
  // Makes the named directory the one that relative names start from; on
  // failure the old one stays.
  virtual DosResult change_directory(const char* name) = 0;
  // The host's own name for what a DOS name stands for (the file, or where
  // it would be created), for telling the user where something went; empty
  // when the name leads nowhere or the host has no such names.
  virtual std::string host_path(const char* /*name*/) { return {}; }
};

}  // namespace brimo::platform
