#pragma once
// The DOS file services over POSIX files, with names as DOS takes them:
// "\" and "/" both separate directories, a drive prefix such as "C:" names
// the file system we are on, and a name component that does not exist as
// written is matched case-insensitively against its directory (an exact
// match wins). Host errors become DOS error codes.
//
// Saving is safe: `create` writes to a new file beside the old one, and
// `close` flushes it and renames it over the name, keeping the old file's
// permission bits; `discard`, or any failure on the way, leaves the old file
// as it was.
#include <sys/types.h>

#include <array>
#include <climits>
#include <string>

#include "platform/dos_files.hh"

namespace brimo::disk {

// The DOS error code for a host errno value; errors DOS has no code for
// become the general failure.
uint16_t dos_error_from_errno(int err);

class PosixDosFiles : public platform::DosFiles {
 public:
  // Relative names are taken from base_directory; names that begin with a
  // separator from the root of the file system.
  explicit PosixDosFiles(std::string base_directory = ".");
  ~PosixDosFiles() override;
  PosixDosFiles(const PosixDosFiles&) = delete;
  PosixDosFiles& operator=(const PosixDosFiles&) = delete;

  platform::DosResult open_read(const char* name) override;
  platform::DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count) override;
  platform::DosResult create(const char* name) override;
  platform::DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count) override;
  platform::DosResult close(uint16_t handle) override;
  platform::DosResult discard(uint16_t handle) override;
  // Relative names start from the directory afterwards, as if brimo had been
  // started there.
  platform::DosResult change_directory(const char* name) override;

  // As many files as DOS gives a program beyond its five standard handles.
  static constexpr int kHandles = 8;
  static constexpr uint16_t kFirstHandle = 5;

 private:
  enum class Use : uint8_t { Free, Reading, Replacing, Device };
  struct OpenFile {
    Use use = Use::Free;
    int fd = -1;
    // For Replacing: the new file being written and the name it replaces.
    std::array<char, PATH_MAX> temp{};
    std::array<char, PATH_MAX> target{};
  };
  using Path = std::array<char, PATH_MAX>;

  struct Resolved {
    uint16_t error = 0;
    bool exists = false;
  };
  Resolved resolve(const char* name, bool for_create, Path& out);
  OpenFile* free_slot();
  OpenFile* slot(uint16_t handle);
  uint16_t handle_of(const OpenFile& file) const;

  std::string base_;
  mode_t umask_;
  std::array<OpenFile, kHandles> files_{};
  Path path_{};
};

}  // namespace brimo::disk
