#pragma once
// What the instructions that play out over time do on their pin, as the
// simulated module models it: PWM's pulse train, SOUND's notes, the bits of
// a byte that SEROUT sends or SERIN receives. An instruction hands its
// waveform to whoever watches the pins; WaveSteps walks through it, change
// by change, for a trace that draws every edge.
//
// The model:
// - PWM pin, duty, cycles: every cycle of 5 ms the pin is high for duty/255
//   of it, from the cycle's start (duty 0: low throughout; 255: high). An RC
//   filter on the pin charges towards duty/255 of 5 V, with a time constant
//   of 10 ms; the charge holds once the pin is an input again.
// - SOUND pin, (note, duration, ...): each note lasts duration x 12 ms. Note
//   0 is silence (the pin low); notes 1 to 127 are square waves starting
//   high, half a period (128 - note) x 50 us (79 Hz up to 10 kHz); notes
//   128 to 255 are noise: every (256 - note) x 50 us the pin takes the next
//   bit of a shift register.
// - SEROUT and SERIN: a byte is ten bits at the mode's rate (2400, 1200,
//   600 or 300 bit/s): a start bit, the data bits least significant first,
//   a stop bit. A 1 (mark, the line's idle state) is high in the true modes,
//   low in the inverted ones. The open modes drive only the 0 bits (low in
//   OT, high in ON) and leave the pin an input, floating at the outside's
//   level, for the 1 bits.
#include <array>
#include <cstdint>
#include <span>

namespace brimo::sim {

inline constexpr uint64_t kPwmCycleNs = 5'000'000;
inline constexpr uint64_t kSoundUnitNs = 12'000'000;
inline constexpr uint64_t kToneStepNs = 50'000;
inline constexpr uint64_t kChargeTimeConstantNs = 10'000'000;
// The supply the charge is a share of.
inline constexpr uint16_t kSupplyMillivolts = 5000;
inline constexpr std::array<uint32_t, 4> kBaudRates = {2400, 1200, 600, 300};
inline constexpr int kBitsPerByte = 10;

// The serial modes: the rate's place in kBaudRates, plus 4 for inverted,
// 8 for open true and 12 for open inverted (the named constants T2400 to
// ON300).
constexpr uint32_t baud_of(uint16_t mode) {
  return kBaudRates[mode & 3];
}
constexpr bool inverted_mode(uint16_t mode) {
  return (mode & 4) != 0;
}
constexpr bool open_mode(uint16_t mode) {
  return (mode & 8) != 0;
}
// When bit k of a byte that starts at 0 begins; k = 10 is the byte's end.
constexpr uint64_t serial_bit_ns(uint16_t mode, int k) {
  return uint64_t(k) * 1'000'000'000 / baud_of(mode);
}
constexpr uint64_t serial_byte_ns(uint16_t mode) {
  return serial_bit_ns(mode, kBitsPerByte);
}
// The level a mark (1) or space (0) bit puts on the line.
constexpr bool line_level(uint16_t mode, bool mark) {
  return mark != inverted_mode(mode);
}

struct SoundNote {
  uint8_t note = 0;
  uint16_t units = 0;  // of 12 ms
};

enum class WaveKind : uint8_t { Pwm, Sound, SerialOut, SerialIn };

struct Waveform {
  WaveKind kind = WaveKind::Pwm;
  uint8_t pin = 0;
  uint64_t start_ns = 0;
  // PWM.
  uint8_t duty = 0;
  uint16_t cycles = 0;
  // SOUND; the notes are the instruction's and last only as long as the
  // call that hands the waveform over.
  std::span<const SoundNote> notes;
  // SEROUT and SERIN: one byte.
  uint16_t mode = 0;
  uint8_t byte = 0;

  uint64_t end_ns() const;
};

// One change along a waveform. A Pin step says what the pin does from
// `at_ns` on: driven at `level` (an output), or an input, at `level` when
// the outside sends it (SERIN) and `floating` when it is left to the
// outside's own level (an open mode's 1 bits). A Value step marks a note or
// a byte beginning (`value`), a ValueEnd step the end of a byte's data
// (its stop bit), a Cycle step the end of a PWM cycle.
struct WaveStep {
  enum class What : uint8_t { Pin, Value, ValueEnd, Cycle };
  uint64_t at_ns = 0;
  What what = What::Pin;
  bool output = false;
  bool level = false;
  bool floating = false;
  uint16_t value = 0;
};

// The charge of the RC filter on a PWM pin after one more cycle at `duty`,
// in millivolts.
uint16_t charge_after_cycle(uint16_t millivolts, uint8_t duty);

// The steps of a waveform in time order, the pin's first at its start; Pin
// steps only where the pin changes. With `pin_steps` off only the Value,
// ValueEnd and Cycle steps come, without walking through every edge.
class WaveSteps {
 public:
  static constexpr int kMaxNotes = 410;

  WaveSteps() = default;
  // Keeps a copy of the notes.
  explicit WaveSteps(const Waveform& wave);

  bool active() const { return active_; }
  // The waveform without its notes, which this object keeps itself.
  const Waveform& wave() const { return wave_; }
  uint64_t end_ns() const { return end_ns_; }
  void set_pin_steps(bool on) { pin_steps_ = on; }
  // The next step, when one begins at or before `until_ns`; false when none
  // does (and none is left once the wave has ended).
  bool next(uint64_t until_ns, WaveStep& step);

 private:
  // The next raw step after the cursor, and moving past it.
  bool peek(WaveStep& step) const;
  void advance();

  Waveform wave_;
  std::array<SoundNote, kMaxNotes> notes_{};
  uint32_t note_count_ = 0;
  bool active_ = false;
  bool pin_steps_ = true;
  uint64_t end_ns_ = 0;
  // The cursor: a cycle, note or bit index, and a step within it.
  uint32_t index_ = 0;
  uint32_t sub_ = 0;
  uint64_t part_start_ = 0;  // when the current cycle or note began
  uint16_t noise_ = 0;
  bool have_last_ = false;
  WaveStep last_pin_;
};

}  // namespace brimo::sim
