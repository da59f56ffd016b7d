/*
 * Works out what the outside world puts on the module's pins at a given moment, and keeps the
 * bytes waiting on its serial line. Levels and pot readings are computed afresh from the time
 * passed in, so a query changes nothing and may ask about any moment. Changes counted from a
 * program's start wait in a list of their own until start_schedule moves them into the
 * time-ordered schedule.
 */
#include "simulator/surroundings.hh"

namespace brimo::sim {

uint16_t Surroundings::pot_reading(int pin, uint64_t now_ns) const {
  const PotSource& p = pots[size_t(pin & 7)];
  if (p.kind == PotSource::Kind::Fixed) return p.raw;
  // The remainder runs through one rise and fall, 2400 units of 10 ms: at 13 s it is 1300, past
  // the top, so the reading is 2400 - 1300 = 1100.
  const uint64_t step = (now_ns / kSweepUnitNs) % (2 * uint64_t(kSweepTop));
  return uint16_t(step <= kSweepTop ? step : 2 * uint64_t(kSweepTop) - step);
}

uint8_t Surroundings::input_levels(uint64_t now_ns) const {
  uint8_t v = levels;
  for (int i = 0; i < scheduled_ && schedule_[size_t(i)].at_ns <= now_ns; ++i) {
    const InputChange& c = schedule_[size_t(i)];
    const uint8_t mask = uint8_t(1 << (c.pin & 7));
    v = uint8_t(c.level ? v | mask : v & ~mask);
  }
  for (int pin = 0; pin < kPins; ++pin) {
    const PinWave& w = waves[size_t(pin)];
    if (!w.active()) continue;
    const bool high = now_ns % (w.high_ns + w.low_ns) < w.high_ns;
    v = uint8_t(high ? v | 1 << pin : v & ~(1 << pin));
  }
  for (int pin = 0; pin < kPins; ++pin) {
    const PinPress& p = presses[size_t(pin)];
    if (p.holds(now_ns)) v = uint8_t(p.level ? v | 1 << pin : v & ~(1 << pin));
  }
  return v;
}

void Surroundings::press(int pin, uint64_t now_ns, uint64_t width_ns) {
  PinPress& p = presses[size_t(pin & 7)];
  // A press still holding keeps its start and level, as reading the pin again would see the
  // pressed level and flip it back.
  if (!p.holds(now_ns)) p = {now_ns, 0, ((input_levels(now_ns) >> (pin & 7)) & 1) == 0};
  p.until_ns = now_ns + width_ns;
}

std::optional<Pulse> Surroundings::next_pulse(int pin, bool level, uint64_t from_ns,
                                              uint64_t limit_ns) const {
  const PinWave& w = waves[size_t(pin & 7)];
  if (!w.active()) return std::nullopt;
  const uint64_t period = w.high_ns + w.low_ns;
  // High pulses begin at whole periods, low ones after the high part.
  const uint64_t offset = level ? 0 : w.high_ns;
  // With 3 ns high and 2 ns low, low pulses start at 3, 8, 13: from 4 this gives (1 / 5 + 1) * 5 +
  // 3 = 8. A start exactly at from_ns is kept by the next line.
  uint64_t start = from_ns < offset ? offset : ((from_ns - offset) / period + 1) * period + offset;
  if (from_ns >= offset && (from_ns - offset) % period == 0) start = from_ns;
  if (start >= limit_ns) return std::nullopt;
  return Pulse{start, level ? w.high_ns : w.low_ns};
}

bool Surroundings::schedule_input(InputChange change) {
  if (scheduled_ == kScheduleCapacity) return false;
  int at = scheduled_;
  // Strictly later entries move up, so a change at an equal time lands behind those already there.
  while (at > 0 && schedule_[size_t(at - 1)].at_ns > change.at_ns) {
    schedule_[size_t(at)] = schedule_[size_t(at - 1)];
    --at;
  }
  schedule_[size_t(at)] = change;
  ++scheduled_;
  return true;
}

bool Surroundings::schedule_from_start(InputChange change) {
  if (scheduled_ + from_start_count_ == kScheduleCapacity) return false;
  from_start_[size_t(from_start_count_++)] = change;
  return true;
}

void Surroundings::start_schedule(uint64_t start_ns) {
  for (int i = 0; i < from_start_count_; ++i) {
    InputChange c = from_start_[size_t(i)];
    c.at_ns += start_ns;
    schedule_input(c);
  }
  from_start_count_ = 0;
}

std::optional<uint64_t> Surroundings::next_scheduled_change(uint64_t after_ns) const {
  std::optional<uint64_t> next;
  auto consider = [&](uint64_t at) {
    if (at > after_ns && (!next || at < *next)) next = at;
  };
  for (int i = 0; i < scheduled_; ++i) {
    if (schedule_[size_t(i)].at_ns > after_ns) {
      // The schedule is in time order, so the first later entry is its earliest.
      consider(schedule_[size_t(i)].at_ns);
      break;
    }
  }
  for (const PinPress& p : presses) {
    if (p.until_ns <= p.from_ns) continue;
    consider(p.from_ns);
    consider(p.until_ns);
  }
  return next;
}

bool Surroundings::set_serial_input(const uint8_t* bytes, int count) {
  if (count > kSerialCapacity) return false;
  for (int i = 0; i < count; ++i) serial_in_[size_t(i)] = bytes[i];
  serial_count_ = count;
  serial_read_ = 0;
  return true;
}

bool Surroundings::add_serial_input(const uint8_t* bytes, int count) {
  // Unread bytes move forward in ascending order, so none is overwritten before it is copied. With
  // 4096 stored and 4000 read, 96 stay and 4000 more fit.
  const int unread = serial_unread();
  if (unread + count > kSerialCapacity) return false;
  // What was read makes room at the front.
  for (int i = 0; i < unread; ++i)
    serial_in_[size_t(i)] = serial_in_[size_t(serial_read_) + size_t(i)];
  for (int i = 0; i < count; ++i) serial_in_[size_t(unread) + size_t(i)] = bytes[i];
  serial_count_ = unread + count;
  serial_read_ = 0;
  return true;
}

std::optional<uint8_t> Surroundings::take_serial_byte() {
  if (serial_read_ >= serial_count_) return std::nullopt;
  return serial_in_[size_t(serial_read_++)];
}

}  // namespace brimo::sim
