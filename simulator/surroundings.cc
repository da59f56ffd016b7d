#include "simulator/surroundings.hh"

namespace brimo::sim {

uint16_t Surroundings::pot_reading(int pin, uint64_t now_ns) const {
  const PotSource& p = pots[size_t(pin & 7)];
  if (p.kind == PotSource::Kind::Fixed) return p.raw;
  const uint64_t step = (now_ns / kSweepUnitNs) % (2 * uint64_t(kSweepTop));
  return uint16_t(step <= kSweepTop ? step : 2 * uint64_t(kSweepTop) - step);
}

uint8_t Surroundings::input_levels(uint64_t now_ns) const {
  uint8_t v = levels;
  for (int pin = 0; pin < kPins; ++pin) {
    const PinWave& w = waves[size_t(pin)];
    if (!w.active()) continue;
    const bool high = now_ns % (w.high_ns + w.low_ns) < w.high_ns;
    v = uint8_t(high ? v | 1 << pin : v & ~(1 << pin));
  }
  return v;
}

std::optional<Pulse> Surroundings::next_pulse(int pin, bool level, uint64_t from_ns,
                                              uint64_t limit_ns) const {
  const PinWave& w = waves[size_t(pin & 7)];
  if (!w.active()) return std::nullopt;
  const uint64_t period = w.high_ns + w.low_ns;
  // High pulses begin at whole periods, low ones after the high part.
  const uint64_t offset = level ? 0 : w.high_ns;
  uint64_t start = from_ns < offset ? offset : ((from_ns - offset) / period + 1) * period + offset;
  if (from_ns >= offset && (from_ns - offset) % period == 0) start = from_ns;
  if (start >= limit_ns) return std::nullopt;
  return Pulse{start, level ? w.high_ns : w.low_ns};
}

bool Surroundings::set_serial_input(const uint8_t* bytes, int count) {
  if (count > kSerialCapacity) return false;
  for (int i = 0; i < count; ++i) serial_in_[size_t(i)] = bytes[i];
  serial_count_ = count;
  serial_read_ = 0;
  return true;
}

std::optional<uint8_t> Surroundings::take_serial_byte() {
  if (serial_read_ >= serial_count_) return std::nullopt;
  return serial_in_[size_t(serial_read_++)];
}

}  // namespace brimo::sim
