#pragma once
// A device on the far end of a simulated printer port's two-wire cable. It
// sees the PC's line and drives its own (the BUSY input). Times are the
// simulated PC's virtual time in nanoseconds and never go back.
#include <cstdint>

namespace brimo::ports {

// A moment that never comes: the line of a device that will do nothing
// that time brings stays steady until then.
inline constexpr uint64_t kNeverNs = ~uint64_t{0};

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  // The PC has set its line to `level` at `now_ns`.
  virtual void pc_line(bool level, uint64_t now_ns) = 0;
  // The device's line at `now_ns`: true is 1 (mark), false is 0 (space).
  virtual bool line(uint64_t now_ns) = 0;
  // What the line does next, having done all that was due by `now_ns`,
  // while the PC's line stays as it is.
  struct LineOutlook {
    // The line keeps the level it has at `now_ns` until then at least.
    uint64_t steady_until_ns;
    // A character may begin then at the earliest: one does (`char_sure`),
    // or the device decides something that may start one (the next step of
    // its program, a character it takes in).
    uint64_t next_char_ns;
    bool char_sure;
  };
  // A device that cannot tell says: at once.
  virtual LineOutlook line_outlook(uint64_t now_ns) { return {now_ns, now_ns, true}; }
  // Does all that is due by `now_ns` without a look at the line. The PC's
  // time may be behind; the device's line reads as before where it is.
  virtual void advance(uint64_t now_ns) { (void)now_ns; }
};

}  // namespace brimo::ports
