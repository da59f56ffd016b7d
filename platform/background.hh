#pragma once
// Work the host does while the program waits for a key: the simulated module
// runs on in the wall clock's time, as a real module runs on while the PC
// does other things.
#include <chrono>
#include <optional>

namespace brimo::platform {

class Background {
 public:
  virtual ~Background() = default;
  // Does what is due by now. Returns how long until it next has something to
  // do, or nothing when it has nothing to do until something changes from
  // outside (a key, a setting): then a key wait need not wake for it.
  virtual std::optional<std::chrono::nanoseconds> run_due() = 0;
};

}  // namespace brimo::platform
