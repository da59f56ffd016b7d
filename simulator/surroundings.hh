#pragma once
// What the simulated module's pins are connected to: a potentiometer on each
// pin (a fixed reading or a slow sweep), an input level or a square wave on
// each pin, a serial line in (bytes waiting to be read) and one out.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace brimo::sim {

inline constexpr int kPins = 8;

struct PotSource {
  enum class Kind : uint8_t { Fixed, Sweep };
  Kind kind = Kind::Sweep;
  uint16_t raw = 0;  // the reading when fixed
};

// The sweep runs from 0 up to 1200 and back down, 100 units a second, so a
// tool that shows the readings sees them move.
inline constexpr uint16_t kSweepTop = 1200;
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

class Surroundings {
 public:
  static constexpr int kSerialCapacity = 4096;

  uint16_t pot_reading(int pin, uint64_t now_ns) const;
  // The level each pin's outside world drives, bit n for pin n.
  uint8_t input_levels(uint64_t now_ns) const;
  // The next pulse at `level` on `pin` that begins after `from_ns`, if one
  // begins before `limit_ns`.
  std::optional<Pulse> next_pulse(int pin, bool level, uint64_t from_ns, uint64_t limit_ns) const;

  // Serial input: false when the text does not fit.
  bool set_serial_input(const uint8_t* bytes, int count);
  std::optional<uint8_t> take_serial_byte();
  void send_serial_byte(uint8_t byte) const {
    if (serial_out) serial_out(byte);
  }

  std::array<PotSource, kPins> pots{};
  uint8_t levels = 0;
  std::array<PinWave, kPins> waves{};
  std::function<void(uint8_t)> serial_out;

 private:
  std::array<uint8_t, kSerialCapacity> serial_in_{};
  int serial_count_ = 0;
  int serial_read_ = 0;
};

}  // namespace brimo::sim
