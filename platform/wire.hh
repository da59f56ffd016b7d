#pragma once
// One printer port's two-wire cable to the module, as the link uses it: the
// PC's line, the module's line, the clock the link times every bit on, and
// the moment to do what is due while the link waits.
#include <cstdint>

namespace brimo::platform {

// The link clock counts ticks of 1/2,386,364 s (0.419 us).
inline constexpr uint32_t kLinkTicksPerSecond = 2'386'364;

// Ticks per nanosecond, 2,386,364 / 10^9, in lowest terms.
inline constexpr uint64_t kLinkTickNum = 596'591;
inline constexpr uint64_t kLinkTickDen = 250'000'000;

// Whole ticks in the first `ns` nanoseconds of the clock; split so that no
// product overflows whatever the time.
constexpr uint64_t link_ticks_at(uint64_t ns) {
  return ns / kLinkTickDen * kLinkTickNum + ns % kLinkTickDen * kLinkTickNum / kLinkTickDen;
}

// The first nanosecond by which `ticks` whole ticks have passed.
constexpr uint64_t link_ns_of_ticks(uint64_t ticks) {
  const auto scaled = static_cast<unsigned __int128>(ticks) * kLinkTickDen;
  return static_cast<uint64_t>((scaled + kLinkTickNum - 1) / kLinkTickNum);
}

// What Wire::clock reads `ns` nanoseconds after the clock's start.
constexpr uint16_t link_clock_at(uint64_t ns) {
  return static_cast<uint16_t>(0 - link_ticks_at(ns));
}

// What the link polls for in a wait: the clock to have moved at least
// `ticks` on from `reference` (a reading of the wire's own clock) or, when
// `line_watched`, the module's line to change. Each poll reads the clock
// and then, when the line is watched, the line.
struct PollTarget {
  uint16_t reference;
  uint16_t ticks;
  bool line_watched;
};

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
  // Called before each poll of a wait. A wire that can tell when the target
  // may be met at the earliest (a simulated one) lets the polls before that
  // pass at once, so that the later ones read what they would have read; a
  // real wire does nothing, and the polling times the wait.
  virtual void poll_ahead(const PollTarget& target) { (void)target; }
  // Between transfers, where the caller would look at the keyboard and try
  // again: returns once the module's line may move, a key is waiting or the
  // program has other things to do (a signal, a screen to show). A real
  // wire returns at once: a real module is watched by polling.
  virtual void wait_for_activity() {}
};

}  // namespace brimo::platform
