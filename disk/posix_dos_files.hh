#pragma once
// The DOS file services over POSIX files, with names as DOS takes them:
// "\" and "/" both separate directories, a drive prefix such as "C:" names
// the file system we are on, and a name component that does not exist as
// written is matched case-insensitively against its directory (an exact
// match wins). Names are code page 437 inside the program and UTF-8 on the
// disk. Host errors become DOS error codes.
//
// Only regular files are read or written: a directory, a FIFO, a device or a
// socket is refused ("Access denied") without waiting on it.
//
// Saving is safe: `create` begins a replacement of the file (see
// disk/file_replacement.hh), and `close` puts it in place only once the new
// text is complete on the disk, with the old file's owner, group and
// permission bits (set-user-ID, set-group-ID and sticky included), or writes
// it into the file in place where a rename would change the file in a way
// the user did not ask for. `discard`, or any failure on the way, leaves the
// old file as it was.
#include <sys/types.h>

#include <array>
#include <climits>
#include <string>

#include "disk/file_replacement.hh"
#include "platform/dos_files.hh"

namespace brimo::disk {

// The DOS error code for a host errno value; errors DOS has no code for
// become the general failure.
uint16_t dos_error_from_errno(int err);

class PosixDosFiles : public platform::DosFiles {
 public:
  // Relative names are taken from base_directory; names that begin with a
  // separator from the root of the file system. The copy of a file saved in
  // place goes to spare_directory when the file's own directory cannot take
  // it (by default $TMPDIR, else /tmp).
  explicit PosixDosFiles(std::string base_directory = ".", std::string spare_directory = {});
  ~PosixDosFiles() override;
  PosixDosFiles(const PosixDosFiles&) = delete;
  PosixDosFiles& operator=(const PosixDosFiles&) = delete;

  // Called when a signal interrupts a file operation that waits, before the
  // operation goes on; it may throw to end the program (the file is then
  // closed, and a file being created is dropped).
  void set_interrupt_check(void (*check)()) { interrupt_check_ = check; }

  platform::DosResult open_read(const char* name) override;
  platform::DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count) override;
  platform::DosResult create(const char* name) override;
  platform::DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count) override;
  platform::DosResult close(uint16_t handle) override;
  platform::DosResult discard(uint16_t handle) override;
  // Relative names start from the directory afterwards, as if brimo had been
  // started there.
  platform::DosResult change_directory(const char* name) override;
  std::string host_path(const char* name) override;

  // As many files as DOS gives a program beyond its five standard handles.
  static constexpr int kHandles = 8;
  static constexpr uint16_t kFirstHandle = 5;

 private:
  enum class Use : uint8_t { Free, Reading, Replacing };
  struct OpenFile {
    Use use = Use::Free;
    int fd = -1;  // Reading
    FileReplacement replacement;
  };

  struct Resolved {
    uint16_t error = 0;
    bool exists = false;  // an entry of that name exists (perhaps a link to nothing)
  };
  Resolved resolve(const char* name, bool for_create, Path& out);
  OpenFile* free_slot();
  OpenFile* slot(uint16_t handle);
  uint16_t handle_of(const OpenFile& file) const;
  // Runs the interrupt check; should it throw, the file is closed first.
  void interrupted(OpenFile& file);

  std::string base_;
  std::string spare_;
  mode_t umask_;
  void (*interrupt_check_)() = nullptr;
  std::array<OpenFile, kHandles> files_{};
  Path path_{};
};

}  // namespace brimo::disk
