#pragma once
// Writing the whole of a buffer to a descriptor: a write cut short by a
// signal goes on; one that fails gives up (the terminal has gone away).
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace brimo::terminal {

inline void write_all(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    bytes += w;
    n -= size_t(w);
  }
}

}  // namespace brimo::terminal
