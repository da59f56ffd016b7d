/*
 * Computes a down-counter on demand from the time since its last load, so nothing has to run
 * between accesses; control writes, reload bytes and reads share the latch and the low/high byte
 * state.
 */
#include "ports/interval_timer.hh"

namespace brimo::ports {

namespace {
constexpr uint64_t kClockHz = 1'193'182;
constexpr uint64_t kNsPerSecond = 1'000'000'000;
}  // namespace

uint16_t IntervalTimer::counter(uint64_t now_ns) const {
  uint64_t elapsed = now_ns - loaded_ns_;
  // Whole seconds and the remainder are scaled separately so that neither product overflows after
  // a long run.
  uint64_t clocks =
      elapsed / kNsPerSecond * kClockHz + elapsed % kNsPerSecond * kClockHz / kNsPerSecond;
  // With a reload of 65536, 1 ms is 1193 clocks, so 2386 are dropped and the counter reads 63150.
  uint64_t dropped = (2 * clocks) % reload_;
  return static_cast<uint16_t>(reload_ - dropped);
}

void IntervalTimer::write_control(uint8_t value, uint64_t now_ns) {
  if ((value & 0xC0) != 0) return;  // only channel 0 is modelled
  if ((value & 0x30) == 0) {
    if (!latched_) {
      latched_ = true;
      latch_ = counter(now_ns);
      read_high_ = false;
    }
    return;
  }
  expect_high_ = false;
  latched_ = false;
  read_high_ = false;
}

void IntervalTimer::write_channel0(uint8_t value, uint64_t now_ns) {
  if (!expect_high_) {
    pending_reload_ = value;
    expect_high_ = true;
    return;
  }
  pending_reload_ = static_cast<uint16_t>(pending_reload_ | (value << 8));
  expect_high_ = false;
  uint32_t reload = pending_reload_ == 0 ? 65536 : pending_reload_;
  // Steps of 2 need an even reload: 3 becomes 2.
  reload_ = reload < 2 ? 2 : reload & ~1u;
  loaded_ns_ = now_ns;
}

uint8_t IntervalTimer::read_channel0(uint64_t now_ns) {
  uint16_t value = latched_ ? latch_ : counter(now_ns);
  uint8_t byte = static_cast<uint8_t>(read_high_ ? value >> 8 : value);
  if (read_high_) latched_ = false;
  read_high_ = !read_high_;
  return byte;
}

}  // namespace brimo::ports
