#include "tools/brimoc_vcd.hh"

#include <algorithm>
#include <charconv>

namespace brimo::brimoc {

namespace {

using Look = VcdSignal::Look;
using sim::WaveKind;
using What = sim::WaveStep::What;

// The signals by number; each one's identifier code is '!' plus it.
constexpr int kPin = 0;
constexpr int kDir = 8;
constexpr int kLine = 16;
constexpr int kDebug = 17;
constexpr int kDebugCount = 18;
constexpr int kPot = 19;
constexpr int kTx = 27;
constexpr int kRx = 35;
constexpr int kNote = 43;
constexpr int kCharge = 51;
constexpr int kOmitted = 59;

enum class Type : uint8_t { Wire, Integer, Event };

struct SignalKind {
  int first;
  int count;  // 8 for one a pin
  const char* name;
  Type type;
  int width;
  const char* group;
  Look look;
};

// In the order the dump declares them.
constexpr SignalKind kKinds[] = {
    {kPin, 8, "PIN", Type::Wire, 1, "Pins", Look::Bit},
    {kDir, 8, "DIR", Type::Wire, 1, "Directions", Look::Bit},
    {kLine, 1, "LINE", Type::Integer, 16, "Program", Look::Decimal},
    {kDebug, 1, "DEBUG", Type::Event, 1, "Program", Look::Event},
    {kDebugCount, 1, "DEBUG_COUNT", Type::Integer, 16, "Program", Look::Decimal},
    {kOmitted, 1, "EDGES_OMITTED", Type::Wire, 1, "Program", Look::Bit},
    {kTx, 8, "TX", Type::Integer, 8, "Serial", Look::Ascii},
    {kRx, 8, "RX", Type::Integer, 8, "Serial", Look::Ascii},
    {kNote, 8, "NOTE", Type::Integer, 8, "Sound and PWM", Look::Decimal},
    {kCharge, 8, "CHARGE", Type::Integer, 16, "Sound and PWM", Look::Analog},
    {kPot, 8, "POT", Type::Integer, 16, "Pots", Look::Decimal},
};

const SignalKind& kind_of(int signal) {
  for (const SignalKind& k : kKinds)
    if (signal >= k.first && signal < k.first + k.count) return k;
  return kKinds[0];
}

std::string signal_name(int signal, bool lines) {
  const SignalKind& k = kind_of(signal);
  if (signal == kLine && !lines) return "ADDRESS";
  std::string name = k.name;
  if (k.count > 1) name += char('0' + (signal - k.first));
  return name;
}

char id_of(int signal) {
  return char('!' + signal);
}

void append_number(std::string& out, uint64_t n) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, r.ptr);
}

void append_bits(std::string& out, uint16_t value) {
  int top = 15;
  while (top > 0 && !((value >> top) & 1)) --top;
  for (int b = top; b >= 0; --b) out += (value >> b) & 1 ? '1' : '0';
}

constexpr const char* kOmittedComment =
    "$comment From here on the trace leaves out the edges of PWM, SOUND, SEROUT and SERIN: "
    "a pin shows x while one of them plays on it, and CHARGE, NOTE, TX and RX still show "
    "what it does. $end\n";

}  // namespace

VcdTrace::VcdTrace(const sim::Surroundings& surroundings, std::string version,
                   const SourceMap* lines, uint64_t max_wave_edges)
    : surroundings_(surroundings),
      version_(std::move(version)),
      lines_(lines),
      max_wave_edges_(max_wave_edges) {}

void VcdTrace::stamp(uint64_t at_ns) {
  const uint64_t us = (at_ns - *origin_) / 1000;
  // Never back in time: a change within the microsecond already stamped
  // shares its stamp.
  if (stamped_us_ && us <= *stamped_us_) return;
  stamped_us_ = us;
  body_ += '#';
  append_number(body_, us);
  body_ += '\n';
}

void VcdTrace::set(int signal, uint64_t at_ns, Value value) {
  const Type type = kind_of(signal).type;
  if (type != Type::Event && used_[size_t(signal)] && shown_[size_t(signal)] == value) return;
  const bool at_origin = !stamped_us_ && at_ns < *origin_ + 1000;
  const bool first_use = !used_[size_t(signal)];
  used_[size_t(signal)] = true;
  shown_[size_t(signal)] = value;
  if (at_origin && type != Type::Event) {
    initial_[size_t(signal)] = value;
    return;
  }
  // A signal first seen after the start shows what it held before it: a
  // count or a charge 0, another value none yet.
  if (first_use) {
    const bool counts = signal == kDebugCount || (signal >= kCharge && signal < kCharge + 8);
    initial_[size_t(signal)] = type == Type::Integer && !counts ? Value{'z', 0} : Value{0, 0};
  }
  if (!at_origin) stamp(at_ns);
  append_change(body_, signal, value);
}

void VcdTrace::append_change(std::string& out, int signal, Value value) {
  if (kind_of(signal).type == Type::Integer) {
    out += 'b';
    if (value.special)
      out += value.special;
    else
      append_bits(out, value.number);
    out += ' ';
  } else {
    out += value.special ? value.special : char('0' + (value.number & 1));
  }
  out += id_of(signal);
  out += '\n';
}

void VcdTrace::next_input_change(uint64_t after_ns) {
  next_input_ = surroundings_.next_scheduled_change(after_ns);
}

void VcdTrace::write_pins(uint64_t at_ns) {
  const uint8_t inputs = surroundings_.input_levels(at_ns);
  const bool waving = wave_on_ && wave_started_ && at_ns < wave_end_;
  const sim::Waveform& wave = wave_.wave();
  for (int pin = 0; pin < sim::kPins; ++pin) {
    const bool outside = (inputs >> pin) & 1;
    Value level, dir;
    if (waving && pin == wave.pin) {
      if (omitted_from_us_) {
        level = {'x', 0};
        const bool open_out = wave.kind == WaveKind::SerialOut && sim::open_mode(wave.mode);
        dir = wave.kind == WaveKind::SerialIn ? Value{0, 0}
              : open_out                      ? Value{'x', 0}
                                              : Value{0, 1};
      } else {
        dir = {0, wave_pin_.output};
        level = {0, wave_pin_.floating ? outside : wave_pin_.level};
      }
    } else {
      const bool output = (directions_ >> pin) & 1;
      dir = {0, output};
      level = {0, output ? bool((latch_ >> pin) & 1) : outside};
    }
    set(kPin + pin, at_ns, level);
    set(kDir + pin, at_ns, dir);
  }
}

void VcdTrace::omit_edges(uint64_t at_ns) {
  omitted_from_us_ = (at_ns - *origin_) / 1000;
  wave_.set_pin_steps(false);
  stamp(at_ns);
  body_ += kOmittedComment;
  set(kOmitted, at_ns, {0, 1});
  write_pins(at_ns);
}

void VcdTrace::wave_step(const sim::WaveStep& step) {
  const sim::Waveform& wave = wave_.wave();
  const int value_signal = wave.kind == WaveKind::Sound       ? kNote
                           : wave.kind == WaveKind::SerialOut ? kTx
                                                              : kRx;
  switch (step.what) {
    case What::Pin:
      wave_pin_ = step;
      wave_started_ = true;
      if (wave_edges_ == max_wave_edges_) {
        omit_edges(step.at_ns);
        break;
      }
      ++wave_edges_;
      write_pins(step.at_ns);
      break;
    case What::Value:
      set(value_signal + wave.pin, step.at_ns, {0, step.value});
      break;
    case What::ValueEnd:
      set(value_signal + wave.pin, step.at_ns, {'z', 0});
      break;
    case What::Cycle: {
      uint16_t& charge = charge_[wave.pin];
      charge = sim::charge_after_cycle(charge, uint8_t(step.value));
      set(kCharge + wave.pin, step.at_ns, {0, charge});
      break;
    }
  }
}

void VcdTrace::catch_up(uint64_t at_ns, bool pins_at) {
  for (;;) {
    const bool input_due =
        next_input_ && (*next_input_ < at_ns || (pins_at && *next_input_ == at_ns));
    const uint64_t limit = input_due ? *next_input_ : at_ns;
    if (wave_on_ && !wave_started_ && wave_.wave().start_ns <= limit && omitted_from_us_) {
      wave_started_ = true;
      write_pins(wave_.wave().start_ns);
      continue;
    }
    sim::WaveStep step;
    if (wave_on_ && wave_.next(limit, step)) {
      wave_step(step);
      continue;
    }
    if (wave_on_ && wave_end_ <= limit) {
      wave_on_ = false;
      const sim::Waveform& wave = wave_.wave();
      if (wave.kind == WaveKind::Sound) set(kNote + wave.pin, wave_end_, {'z', 0});
      // At the moment asked for, a caller that writes the pins then writes
      // them once, with what it changes.
      if (wave_end_ < at_ns || !pins_at) write_pins(wave_end_);
      continue;
    }
    if (input_due) {
      const uint64_t change = *next_input_;
      write_pins(change);
      next_input_change(change);
      continue;
    }
    return;
  }
}

void VcdTrace::pins_driven(uint64_t at_ns, uint8_t latch, uint8_t directions) {
  if (!origin_) {
    origin_ = at_ns;
    latch_ = latch;
    directions_ = directions;
    next_input_change(at_ns);
    write_pins(at_ns);
    set(kLine, at_ns, {'z', 0});
    return;
  }
  if (at_ns > limit_ns_) return;
  catch_up(at_ns, true);
  latch_ = latch;
  directions_ = directions;
  write_pins(at_ns);
}

void VcdTrace::pot_measured(uint64_t at_ns, int pin, uint16_t raw) {
  if (!origin_ || at_ns > limit_ns_) return;
  catch_up(at_ns);
  set(kPot + (pin & 7), at_ns, {0, raw});
}

void VcdTrace::pin_wave(const sim::Waveform& wave) {
  if (!origin_ || wave.start_ns > limit_ns_) return;
  // The waveform before (a byte before this one) plays to its end first.
  if (wave_on_) catch_up(std::min(wave_end_, limit_ns_));
  wave_ = sim::WaveSteps(wave);
  wave_end_ = wave_.end_ns();
  wave_on_ = wave_end_ > wave.start_ns;
  wave_started_ = false;
  if (omitted_from_us_) wave_.set_pin_steps(false);
}

void VcdTrace::statement_began(uint64_t at_ns, uint16_t address, image::Instruction op) {
  if (!origin_ || at_ns > limit_ns_) return;
  catch_up(at_ns);
  if (address != last_address_) {
    last_address_ = address;
    last_line_ = address;
    if (lines_) {
      const std::optional<StatementPlace> place = lines_->statement_at(BitAddress(address));
      last_line_ = place ? place->line : 0;
    }
  }
  set(kLine, at_ns, {0, last_line_});
  if (op == image::Instruction::Debug) {
    set(kDebug, at_ns, {0, 1});
    set(kDebugCount, at_ns, {0, ++debug_count_});
  }
}

std::string VcdTrace::header() const {
  std::string h = "$version " + version_ + " $end\n";
  h += "$comment The pins of the simulated module and the program's line over module time; "
       "z: no value yet. $end\n";
  h += "$timescale 1 us $end\n$scope module module $end\n";
  for (const SignalKind& k : kKinds) {
    for (int s = k.first; s < k.first + k.count; ++s) {
      if (!used_[size_t(s)]) continue;
      h += "$var ";
      h += k.type == Type::Wire ? "wire" : k.type == Type::Integer ? "integer" : "event";
      h += ' ';
      append_number(h, uint64_t(k.width));
      h += ' ';
      h += id_of(s);
      h += ' ';
      h += signal_name(s, lines_ != nullptr);
      h += " $end\n";
    }
  }
  h += "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
  for (int s = 0; s < kSignals; ++s) {
    if (!used_[size_t(s)]) continue;
    if (kind_of(s).type != Type::Event) append_change(h, s, initial_[size_t(s)]);
  }
  h += "$end\n";
  return h;
}

std::string VcdTrace::finish(uint64_t end_ns) {
  if (!origin_) return {};
  end_ns = std::min(end_ns, limit_ns_);
  catch_up(end_ns, true);
  write_pins(end_ns);
  stamp(end_ns);
  std::string dump = header();
  dump += body_;
  return dump;
}

std::vector<VcdSignal> VcdTrace::signals() const {
  std::vector<VcdSignal> out;
  for (const SignalKind& k : kKinds)
    for (int s = k.first; s < k.first + k.count; ++s)
      if (used_[size_t(s)]) out.push_back({signal_name(s, lines_ != nullptr), k.group, k.look});
  return out;
}

}  // namespace brimo::brimoc
