#pragma once
// Writing the whole of a buffer to a descriptor, for every writer of the
// program: the terminal's frames, the files on the disk, brimoc's output,
// the copy a crash leaves. It calls nothing but write(2) and pwrite(2), so a
// signal handler may use it too.
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace brimo::posix {

// Writes `count` bytes to the descriptor. A write cut short by a signal goes
// on, after `on_signal` (which may throw, to end the program there). Returns
// 0, or the errno value of the write that failed; a write that takes nothing
// counts as a full disk (ENOSPC). `written` tells how much went out either way.
template <class OnSignal>
int write_all(int fd, const void* bytes, size_t count, size_t& written, OnSignal&& on_signal) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  written = 0;
  while (written < count) {
    const ssize_t n = ::write(fd, p + written, count - written);
    if (n < 0) {
      if (errno != EINTR) return errno;
      on_signal();
      continue;
    }
    if (n == 0) return ENOSPC;
    written += size_t(n);
  }
  return 0;
}

inline int write_all(int fd, const void* bytes, size_t count) {
  size_t written = 0;
  return write_all(fd, bytes, count, written, [] {});
}

// The same at an offset of the file, which the descriptor's own offset does
// not follow.
inline int write_all_at(int fd, const void* bytes, size_t count, off_t offset) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, p, count, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    p += n;
    count -= size_t(n);
    offset += n;
  }
  return 0;
}

}  // namespace brimo::posix
