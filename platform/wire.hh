#pragma once
// One printer port's two-wire cable to the module, as the link uses it: the
// PC's line, the module's line, the clock the link times every bit on, and
// the moment to do what is due while the link waits.
#include <cstdint>

namespace brimo::platform {

// The link clock counts ticks of 1/2,386,364 s (0.419 us).
inline constexpr uint32_t kLinkTicksPerSecond = 2'386'364;

// What Wire::clock reads `ns` nanoseconds after the clock's start.
constexpr uint16_t link_clock_at(uint64_t ns) {
  // Ticks per nanosecond, 2,386,364 / 10^9, in lowest terms; split so that
  // no product overflows whatever the time.
  constexpr uint64_t kNum = 596'591;
  constexpr uint64_t kDen = 250'000'000;
  const uint64_t ticks = ns / kDen * kNum + ns % kDen * kNum / kDen;
  return static_cast<uint16_t>(0 - ticks);
}

class Wire {
 public:
  virtual ~Wire() = default;
  // The PC's line (bit 0 of the port's data register): true is 1, false 0.
  virtual void set_line(bool level) = 0;
  // The module's line (the BUSY input): true is 1 (mark: idle, stop bit,
  // data 1), false is 0 (space: start bit, data 0).
  virtual bool line() = 0;
  // The link clock as a 16-bit count that drops by one every tick: the time
  // from a reading a to a later reading b is (a - b) mod 65536 ticks. Every
  // wire of one set of printer ports reads the same clock.
  virtual uint16_t clock() = 0;
  // The link calls this while it waits for something to begin (the module's
  // activity, the start of a burst, the moment to send a character), never
  // between the bits of a character. It does what is due meanwhile (shows
  // the screen's changes, acts on a signal that asks the program to end,
  // and so may throw SignalExit) and returns quickly.
  virtual void idle() = 0;
};

}  // namespace brimo::platform
