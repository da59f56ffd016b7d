#pragma once
// Channel 0 of the PC's programmable interval timer as the link uses it,
// computed from a clock in nanoseconds: the mode command and counter latch on
// port 0x43, the reload value written and the counter read, low byte then high
// byte, on port 0x40. In square-wave mode the counter drops by 2 at every
// input clock of 1,193,182 Hz and reloads when it reaches 0.
#include <cstdint>

namespace brimo::ports {

class IntervalTimer {
 public:
  static constexpr uint16_t kChannel0 = 0x40;
  static constexpr uint16_t kControl = 0x43;

  void write_control(uint8_t value, uint64_t now_ns);
  void write_channel0(uint8_t value, uint64_t now_ns);
  uint8_t read_channel0(uint64_t now_ns);
  uint16_t counter(uint64_t now_ns) const;

 private:
  uint64_t loaded_ns_ = 0;   // when the counter was last loaded
  uint32_t reload_ = 65536;  // a programmed 0 means 65536
  uint16_t pending_reload_ = 0;
  bool expect_high_ = false;  // the low byte of a new reload has been written
  bool latched_ = false;
  uint16_t latch_ = 0;
  bool read_high_ = false;  // the next read gives the high byte
};

}  // namespace brimo::ports
