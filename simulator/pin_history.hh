#pragma once
// What the board keeps of its pins for the timeline: the last 10.24 s of
// module time in slots of 20 ms (platform::PinSlots), filled as the
// program drives the pins, plays its waveforms and the outside levels
// change. Fixed storage, kept once: a program that toggles a pin as fast
// as it can costs a counter, not a list of edges.
#include <array>
#include <cstdint>

#include "platform/module_board.hh"
#include "simulator/interpreter.hh"
#include "simulator/surroundings.hh"

namespace brimo::sim {

class PinHistory final : public PinWatcher {
 public:
  using Slots = platform::PinSlots;

  explicit PinHistory(const Surroundings& surroundings) : surroundings_(surroundings) {}

  void pins_driven(uint64_t at_ns, uint8_t latch, uint8_t directions) override;
  // A POT charges and reads its pin's capacitor: activity on the pin, as a
  // waveform is.
  void pot_measured(uint64_t at_ns, int pin, uint16_t raw) override;
  void pin_wave(const Waveform& wave) override;
  void statement_began(uint64_t at_ns, uint16_t address, image::Instruction op) override;

  // Brings the slots up to module time `now_ns`. Time never goes back: an
  // earlier moment changes nothing.
  void advance(uint64_t now_ns);
  // The outside levels have just changed (a key on the board): the pins
  // are looked at again now.
  void outside_changed() { sample(now_ns_); }
  const Slots& slots() const { return slots_; }

 private:
  // Changes that come before the module's present moment (the end of a
  // PULSOUT's pulse, PWM's return to an input) wait here.
  struct Pending {
    uint64_t at_ns;
    uint8_t latch;
    uint8_t directions;
  };
  static constexpr int kPending = 4;

  static uint64_t slot_of(uint64_t ns) { return ns / Slots::kSlotNs; }
  // Moves to `ns` (no earlier than where it is), starting the slots on the
  // way with the pins as they are.
  void move_to(uint64_t ns);
  void open_slot(uint64_t slot);
  // Looks at the levels now and counts their changes.
  void sample(uint64_t ns);
  void apply(const Pending& change);
  // The pin plays from `from_ns` until `until_ns`: the slots it touches are
  // marked as they open, the newest one at once.
  void mark_busy(int pin, uint64_t from_ns, uint64_t until_ns);

  const Surroundings& surroundings_;
  Slots slots_;
  bool started_ = false;
  uint64_t now_ns_ = 0;
  uint8_t latch_ = 0;
  uint8_t directions_ = 0;
  uint8_t levels_ = 0;
  std::array<uint64_t, kPins> wave_from_{};
  std::array<uint64_t, kPins> wave_until_{};
  std::array<Pending, kPending> pending_{};
  int pending_count_ = 0;
};

}  // namespace brimo::sim
