#pragma once
// What the simulated module's pins are connected to: a potentiometer on each
// pin (a fixed reading or a slow sweep), an input level or a square wave on
// each pin, input changes scheduled ahead (a button pressed at a given
// moment), a momentary press on each pin (a finger on a button for a moment),
// a serial line in (bytes waiting to be read) and one out.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/module_board.hh"

namespace brimo::sim {

inline constexpr int kPins = 8;

struct PotSource {
  enum class Kind : uint8_t { Fixed, Sweep };
  Kind kind = Kind::Sweep;
  uint16_t raw = 0;  // the reading when fixed
};

// The sweep runs from 0 up to 1200 and back down, 100 units a second, so a
// tool that shows the readings sees them move.
inline constexpr uint16_t kSweepTop = platform::kPotTop;
inline constexpr uint64_t kSweepUnitNs = 10'000'000;

// A square wave on an input: high for high_ns, then low for low_ns, repeating
// from time 0. Both 0: the pin holds its fixed level.
struct PinWave {
  uint64_t high_ns = 0;
  uint64_t low_ns = 0;
  bool active() const { return high_ns != 0 && low_ns != 0; }
};

struct Pulse {
  uint64_t start_ns;
  uint64_t width_ns;
};

// From `at_ns` on, the outside world drives `pin` at `level`.
struct InputChange {
  uint64_t at_ns;
  uint8_t pin;
  bool level;
};

// From `from_ns` until `until_ns` the pin is held at `level`, over whatever
// else drives it; then it is let go.
struct PinPress {
  uint64_t from_ns = 0;
  uint64_t until_ns = 0;
  bool level = false;
  bool holds(uint64_t now_ns) const { return from_ns <= now_ns && now_ns < until_ns; }
};

class Surroundings {
 public:
  static constexpr int kSerialCapacity = 4096;
  static constexpr int kScheduleCapacity = 64;

  uint16_t pot_reading(int pin, uint64_t now_ns) const;
  // The level each pin's outside world drives, bit n for pin n: `levels`,
  // with every scheduled change that is due by `now_ns` applied in time
  // order, the square waves over them and a press holding a pin over all.
  uint8_t input_levels(uint64_t now_ns) const;
  // Holds `pin` at the other level than the one it has at `now_ns` for
  // `width_ns`; a press that holds it already goes on for `width_ns` from now.
  void press(int pin, uint64_t now_ns, uint64_t width_ns);
  // Every press let go.
  void release_presses() { presses = {}; }
  // Adds a change to the schedule, which stays in time order (changes at
  // the same moment in the order given); false when the schedule is full.
  bool schedule_input(InputChange change);
  // A change whose moment counts from the next start of a program: it
  // takes its place in the schedule then (start_schedule), so that a change
  // at 0 is the level the program finds from its first instruction on.
  bool schedule_from_start(InputChange change);
  void start_schedule(uint64_t start_ns);
  // The moment of the first scheduled change after `after_ns`, if any; a
  // press begins and ends with one.
  std::optional<uint64_t> next_scheduled_change(uint64_t after_ns) const;
  // The next pulse at `level` on `pin` that begins after `from_ns`, if one
  // begins before `limit_ns`.
  std::optional<Pulse> next_pulse(int pin, bool level, uint64_t from_ns, uint64_t limit_ns) const;

  // Serial input: false when the text does not fit.
  bool set_serial_input(const uint8_t* bytes, int count);
  // More serial input behind what is still unread; false (and nothing
  // added) when it does not fit beside it.
  bool add_serial_input(const uint8_t* bytes, int count);
  int serial_unread() const { return serial_count_ - serial_read_; }
  std::optional<uint8_t> take_serial_byte();
  void send_serial_byte(uint8_t byte) const {
    if (serial_out) serial_out(byte);
  }

  std::array<PotSource, kPins> pots{};
  uint8_t levels = 0;
  std::array<PinWave, kPins> waves{};
  std::array<PinPress, kPins> presses{};
  std::function<void(uint8_t)> serial_out;

 private:
  std::array<InputChange, kScheduleCapacity> schedule_{};
  int scheduled_ = 0;
  std::array<InputChange, kScheduleCapacity> from_start_{};
  int from_start_count_ = 0;
  std::array<uint8_t, kSerialCapacity> serial_in_{};
  int serial_count_ = 0;
  int serial_read_ = 0;
};

}  // namespace brimo::sim
