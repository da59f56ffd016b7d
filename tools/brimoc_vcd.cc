#include "tools/brimoc_vcd.hh"

namespace brimo::brimoc {

namespace {

// Identifier codes: PINn, DIRn and POTn take three runs of printable
// characters.
char pin_id(int pin) {
  return char('!' + pin);
}
char dir_id(int pin) {
  return char('!' + 8 + pin);
}
char pot_id(int pin) {
  return char('!' + 16 + pin);
}

std::string binary(uint16_t value) {
  std::string bits;
  for (int b = 15; b >= 0; --b)
    if (!bits.empty() || (value >> b) & 1 || b == 0) bits += (value >> b) & 1 ? '1' : '0';
  return bits;
}

}  // namespace

VcdTrace::VcdTrace(const sim::Surroundings& surroundings, std::string version)
    : surroundings_(surroundings), version_(std::move(version)) {}

void VcdTrace::stamp(uint64_t at_ns) {
  const uint64_t us = (at_ns - *origin_) / 1000;
  // Never back in time: a change within the microsecond already stamped
  // shares its stamp.
  if (stamped_us_ && us <= *stamped_us_) return;
  stamped_us_ = us;
  dump_ += '#' + std::to_string(us) + '\n';
}

void VcdTrace::write_changes(uint64_t at_ns) {
  const uint8_t levels =
      uint8_t((latch_ & directions_) | (surroundings_.input_levels(at_ns) & ~directions_));
  for (int pin = 0; pin < sim::kPins; ++pin) {
    const uint8_t mask = uint8_t(1 << pin);
    if ((levels ^ levels_shown_) & mask) {
      stamp(at_ns);
      dump_ += levels & mask ? '1' : '0';
      dump_ += pin_id(pin);
      dump_ += '\n';
    }
    if ((directions_ ^ directions_shown_) & mask) {
      stamp(at_ns);
      dump_ += directions_ & mask ? '1' : '0';
      dump_ += dir_id(pin);
      dump_ += '\n';
    }
  }
  levels_shown_ = levels;
  directions_shown_ = directions_;
}

void VcdTrace::catch_up(uint64_t at_ns) {
  uint64_t from = last_ns_;
  while (std::optional<uint64_t> change = surroundings_.next_scheduled_change(from)) {
    if (*change >= at_ns) break;
    write_changes(*change);
    from = *change;
  }
  last_ns_ = at_ns;
}

void VcdTrace::pins_driven(uint64_t at_ns, uint8_t latch, uint8_t directions) {
  if (!origin_) {
    origin_ = at_ns;
    last_ns_ = at_ns;
    latch_ = latch;
    directions_ = directions;
    levels_shown_ =
        uint8_t((latch & directions) | (surroundings_.input_levels(at_ns) & ~directions));
    directions_shown_ = directions;
    dump_ = "$version " + version_ + " $end\n$timescale 1 us $end\n$scope module module $end\n";
    for (int pin = 0; pin < sim::kPins; ++pin)
      dump_ +=
          "$var wire 1 " + std::string(1, pin_id(pin)) + " PIN" + std::to_string(pin) + " $end\n";
    for (int pin = 0; pin < sim::kPins; ++pin)
      dump_ +=
          "$var wire 1 " + std::string(1, dir_id(pin)) + " DIR" + std::to_string(pin) + " $end\n";
    for (int pin = 0; pin < sim::kPins; ++pin)
      dump_ +=
          "$var wire 16 " + std::string(1, pot_id(pin)) + " POT" + std::to_string(pin) + " $end\n";
    dump_ += "$upscope $end\n$enddefinitions $end\n";
    stamp(at_ns);
    dump_ += "$dumpvars\n";
    for (int pin = 0; pin < sim::kPins; ++pin) {
      dump_ += (levels_shown_ >> pin) & 1 ? '1' : '0';
      dump_ += pin_id(pin);
      dump_ += '\n';
    }
    for (int pin = 0; pin < sim::kPins; ++pin) {
      dump_ += (directions_shown_ >> pin) & 1 ? '1' : '0';
      dump_ += dir_id(pin);
      dump_ += '\n';
    }
    for (int pin = 0; pin < sim::kPins; ++pin) dump_ += "bx " + std::string(1, pot_id(pin)) + '\n';
    dump_ += "$end\n";
    return;
  }
  catch_up(at_ns);
  latch_ = latch;
  directions_ = directions;
  write_changes(at_ns);
}

void VcdTrace::pot_measured(uint64_t at_ns, int pin, uint16_t raw) {
  if (!origin_) return;
  catch_up(at_ns);
  write_changes(at_ns);
  std::optional<uint16_t>& shown = pots_[size_t(pin & 7)];
  if (shown == raw) return;
  shown = raw;
  stamp(at_ns);
  dump_ += 'b' + binary(raw) + ' ' + pot_id(pin & 7) + '\n';
}

const std::string& VcdTrace::finish(uint64_t end_ns) {
  if (!origin_) return dump_;
  if (end_ns < last_ns_) end_ns = last_ns_;
  catch_up(end_ns + 1);
  write_changes(end_ns);
  stamp(end_ns);
  return dump_;
}

}  // namespace brimo::brimoc
