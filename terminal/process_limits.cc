#include "terminal/process_limits.hh"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

namespace brimo::terminal {

namespace {

size_t stack_left(size_t limit) {
  if (limit == SIZE_MAX) return SIZE_MAX;
  // The main thread's stack runs from its top down to the limit; what is
  // left is the distance from here to its lowest address.
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return limit;
  void* low = nullptr;
  size_t size = 0;
  const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
  pthread_attr_destroy(&attr);
  const char here = 0;
  const auto at = reinterpret_cast<uintptr_t>(&here);
  const auto bottom = reinterpret_cast<uintptr_t>(low);
  if (!known || at < bottom || at - bottom > limit) return limit;
  return at - bottom;
}

std::string kilobytes(size_t bytes) {
  return std::to_string((bytes + 1023) / 1024) + " KB";
}

}  // namespace

ProcessRoom process_room() {
  ProcessRoom room{SIZE_MAX, SIZE_MAX, 0, 0};
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    room.stack_limit = size_t(limit.rlim_cur);
  room.stack_left = stack_left(room.stack_limit);
  room.descriptors_limit = 1L << 20;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    room.descriptors_limit = long(limit.rlim_cur);
  // The descriptors open below the limit (counted up to where plenty are
  // left whatever the rest holds).
  const long scan = std::min(room.descriptors_limit, 1024L);
  for (int fd = 0; fd < scan; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) ++room.descriptors_open;
  }
  return room;
}

std::string limits_problem(const ProcessRoom& room) {
  if (room.stack_left < kStackNeeded) {
    const size_t used = room.stack_limit - std::min(room.stack_left, room.stack_limit);
    return "brimo needs a stack of at least " + kilobytes(used + kStackNeeded) +
           "; the limit (ulimit -s) is " + kilobytes(room.stack_limit) + ".";
  }
  const long spare = room.descriptors_limit - room.descriptors_open;
  if (spare < kDescriptorsNeeded) {
    return "brimo needs " + std::to_string(kDescriptorsNeeded) +
           " file descriptors to spare; the limit (ulimit -n) is " +
           std::to_string(room.descriptors_limit) + " and " +
           std::to_string(room.descriptors_open) + " are open.";
  }
  return {};
}

}  // namespace brimo::terminal
