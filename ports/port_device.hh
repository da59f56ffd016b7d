#pragma once
// A device on the far end of a simulated printer port's two-wire cable. It
// sees the PC's line and drives its own (the BUSY input). Times are the
// simulated PC's virtual time in nanoseconds and never go back.
#include <cstdint>

namespace brimo::ports {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  // The PC has set its line to `level` at `now_ns`.
  virtual void pc_line(bool level, uint64_t now_ns) = 0;
  // The device's line at `now_ns`: true is 1 (mark), false is 0 (space).
  virtual bool line(uint64_t now_ns) = 0;
  // Having done all that was due by `now_ns`: the moment before which the
  // line surely keeps the level it has at `now_ns` while the PC's line stays
  // as it is; it may change from then on. `now_ns` itself when the device
  // cannot tell.
  virtual uint64_t line_steady_until(uint64_t now_ns) { return now_ns; }
};

}  // namespace brimo::ports
