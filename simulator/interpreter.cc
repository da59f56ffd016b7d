/*
 * Executes a program held in a 256-byte EEPROM one instruction at a time against a virtual clock.
 * After start() resets the machine, run() (bounded by time) and step() (bounded by count) call
 * execute(), which decodes at pc_, passes a Step to the handler found in kTable and then commits
 * the next address. Handlers share ready_at_, which they push forward by the time they use, and
 * the pin state in latch_ and ram_[1], whose changes go to the watcher. Until start() is called
 * the state is Idle and nothing executes. A SERIN short of input stops the loop until the next
 * run() or step().
 */
#include "simulator/interpreter.hh"

#include <algorithm>
#include <cstddef>

#include "image/variable_code.hh"

namespace brimo::sim {

using image::Instruction;

uint16_t random_step(uint16_t v) {
  // The all-zero state never leaves itself; step it as if it were 1 so that a
  // variable that starts at 0 still gives a sequence.
  if (v == 0) v = 1;
  // The bit shifted out decides whether the taps are applied: 1 shifts to 0 with a 1 falling out,
  // so the result is 0xB400, and a state of 0 gives the same.
  const bool out = v & 1;
  v = uint16_t(v >> 1);
  if (out) v ^= 0xB400;  // taps 16, 14, 13, 11
  return v;
}

namespace {

constexpr uint64_t kSecondNs = 1'000'000'000;
constexpr uint64_t kNapUnitNs = 18 * kNsPerMs;

static_assert(WaveSteps::kMaxNotes >= kMaxListItems, "a trace keeps every note of a SOUND");

uint16_t apply(uint8_t op, uint16_t a, uint16_t b) {
  using image::AssignOperator;
  switch (AssignOperator(op)) {
    case AssignOperator::EqualMinus:
      // Two's complement in 16 bits: 1 becomes 65535.
      return uint16_t(-b);
    case AssignOperator::Equal:
      return b;
    case AssignOperator::Minus:
      return uint16_t(a - b);
    case AssignOperator::Plus:
      return uint16_t(a + b);
    case AssignOperator::Star:
      // Widened to 32 bits first, since two uint16_t values would multiply as signed int and 65535
      // * 65535 overflows it.
      return uint16_t(uint32_t(a) * b);
    case AssignOperator::StarStar:
      // The upper half of the 32-bit product that Star truncates: 1000 * 1000 is 1000000, so
      // StarStar gives 15 and Star gives 16960.
      return uint16_t((uint32_t(a) * b) >> 16);
    case AssignOperator::SlashSlash:
      // A zero divisor is defined here instead of trapping: the remainder is the whole of a, and
      // the quotient below saturates at 0xFFFF.
      return b == 0 ? a : uint16_t(a % b);
    case AssignOperator::Slash:
      return b == 0 ? 0xFFFF : uint16_t(a / b);
    case AssignOperator::AndNot:
      // ~b is computed as an int with its upper bits set; the cast back to 16 bits drops them,
      // here and in the other Not forms.
      return uint16_t(a & ~b);
    case AssignOperator::And:
      return uint16_t(a & b);
    case AssignOperator::OrNot:
      return uint16_t(a | ~b);
    case AssignOperator::Or:
      return uint16_t(a | b);
    case AssignOperator::XorNot:
      return uint16_t(a ^ ~b);
    case AssignOperator::Xor:
      return uint16_t(a ^ b);
    case AssignOperator::Min:
      // Min sets a lower limit, so the larger value wins: 3 Min 10 is 10. Max is the upper limit
      // and takes the smaller: 30 Max 10 is 10.
      return std::max(a, b);
    case AssignOperator::Max:
      return std::min(a, b);
  }
  // An operator number outside the enumeration acts like Equal.
  return b;
}

bool compare(uint8_t cmp, uint16_t a, uint16_t b) {
  using image::Comparison;
  switch (Comparison(cmp)) {
    case Comparison::Less:
      return a < b;
    case Comparison::Greater:
      return a > b;
    case Comparison::NotEqual:
      return a != b;
    case Comparison::Equal:
      return a == b;
    case Comparison::LessEqual:
      return a <= b;
    case Comparison::GreaterEqual:
      return a >= b;
  }
  // The caller masks the comparison to three bits, which leaves values that none of the six cases
  // cover; those conditions are false.
  return false;
}

}  // namespace

void Interpreter::start(std::array<uint8_t, 256>& eeprom, uint64_t now_ns) {
  // The array is kept by pointer, not copied, so it must outlive the run, and WRITE changes the
  // caller's bytes.
  eeprom_ = &eeprom;
  // Clearing byte 1 makes all eight pins inputs.
  ram_.fill(0);
  latch_ = 0;
  // The depth alone empties the stack; old entries stay in gosub_stack_ but are never read above
  // the depth.
  gosub_depth_ = 0;
  measurement_ = 0;
  pc_ = image::kProgramStartBit;
  last_at_ = pc_;
  ready_at_ = now_ns;
  started_ns_ = now_ns;
  ++starts_;
  last_op_ = image::Instruction::End;
  fault_ = {};
  state_ = ProcessorState::Running;
  // Inputs scheduled from the program's start count from now.
  surroundings_.start_schedule(now_ns);
  // The watcher is told unconditionally below, so the remembered values are set by hand to match;
  // report_pins() would stay silent if they happened to be equal already.
  reported_latch_ = latch_;
  reported_dirs_ = ram_[1];
  if (watcher_) watcher_->pins_driven(now_ns, latch_, ram_[1]);
}

uint64_t Interpreter::next_step_ns() const {
  // A waiting SERIN also answers kNeverNs, since time alone will not move it on; a further run()
  // call makes it try again.
  return state_ == ProcessorState::Running ? ready_at_ : kNeverNs;
}

void Interpreter::stop() {
  // RAM, latch and pc_ are left as they were, so they can still be inspected.
  state_ = ProcessorState::Idle;
}

uint8_t Interpreter::pins() const {
  // During an instruction the levels are those at its start, even though ready_at_ has already
  // moved on; otherwise they are those at the time the next one begins.
  return pins_at(executing_ ? last_start_ : ready_at_);
}

uint8_t Interpreter::pins_at(uint64_t now_ns) const {
  const uint8_t dirs = ram_[1];
  // Each bit comes from exactly one source. With directions 0x0F, latch 0x35 and inputs 0xA0 the
  // result is 0x05 | 0xA0 = 0xA5.
  return uint8_t((latch_ & dirs) | (surroundings_.input_levels(now_ns) & ~dirs));
}

Ram Interpreter::ram() const {
  return ram_at(executing_ ? last_start_ : ready_at_);
}

Ram Interpreter::ram_at(uint64_t ns) const {
  Ram r = ram_;
  r[0] = pins_at(ns);
  return r;
}

std::optional<uint16_t> Interpreter::return_address(int i) const {
  uint16_t address = 0;
  // Covers a program not yet started, an index outside the live part of the stack, and a table
  // entry that cannot be read.
  if (!eeprom_ || i < 0 || i >= gosub_depth_ ||
      !gosub_entry(*eeprom_, gosub_stack_[size_t(i)], address))
    return std::nullopt;
  return address;
}

uint16_t Interpreter::read_variable(uint8_t code) const {
  return image::variable_value(image::decode_variable(code),
                               [&](int k) -> uint8_t { return k == 0 ? pins() : ram_[size_t(k)]; });
}

void Interpreter::write_variable(uint8_t code, uint16_t value) {
  // Byte 0 written by the program is the output latch; what it reads back
  // depends on the directions.
  auto cell = [&](int k) -> uint8_t& { return k == 0 ? latch_ : ram_[size_t(k)]; };
  // Writing byte 1 changes the pin directions, because it is the same cell that set_direction()
  // edits.
  const image::Variable& v = image::decode_variable(code);
  switch (v.cls) {
    case image::VariableClass::Bit: {
      const uint8_t mask = uint8_t(1 << v.bit());
      uint8_t& byte = cell(v.byte());
      // The seven neighbouring bits are kept, and of the value just bit 0 counts: writing 2 clears
      // the bit.
      byte = uint8_t((value & 1) ? byte | mask : byte & ~mask);
      break;
    }
    case image::VariableClass::Byte:
      cell(v.byte()) = uint8_t(value);
      break;
    case image::VariableClass::Word:
      // Words are stored low byte first: 0x1234 puts 0x34 in the first cell and 0x12 in the one
      // after it.
      cell(v.byte()) = uint8_t(value);
      cell(v.byte() + 1) = uint8_t(value >> 8);
      break;
    case image::VariableClass::None:
      break;
  }
}

void Interpreter::set_direction(int pin, bool output) {
  const uint8_t mask = uint8_t(1 << (pin & 7));
  ram_[1] = uint8_t(output ? ram_[1] | mask : ram_[1] & ~mask);
}

void Interpreter::set_latch(int pin, bool level) {
  const uint8_t mask = uint8_t(1 << (pin & 7));
  latch_ = uint8_t(level ? latch_ | mask : latch_ & ~mask);
}

void Interpreter::report_pins(uint64_t at_ns, uint8_t latch, uint8_t directions) {
  if (latch == reported_latch_ && directions == reported_dirs_) return;
  // Remembered even with no watcher attached, so one attached later hears of changes from then on,
  // not of the state it missed.
  reported_latch_ = latch;
  reported_dirs_ = directions;
  if (watcher_) watcher_->pins_driven(at_ns, latch, directions);
}

void Interpreter::set_fault(uint16_t address, const char* reason) {
  // Just the pointer is stored, so the reason must be text that outlives the interpreter, such as
  // a literal.
  fault_ = {address, reason};
  state_ = ProcessorState::Faulted;
}

RecordBytes Interpreter::make_record(uint16_t key) const {
  RecordBytes r{};
  // ram() puts the pin levels in byte 0, so they appear twice in the record: in the pins field and
  // at the head of the RAM copy.
  const std::array<uint8_t, 16> mem = ram();
  r[wire::kRecordPins] = mem[0];
  r[wire::kRecordKey] = uint8_t(key);
  r[wire::kRecordKey + 1] = uint8_t(key >> 8);
  r[wire::kRecordMeasurement] = uint8_t(measurement_);
  r[wire::kRecordMeasurement + 1] = uint8_t(measurement_ >> 8);
  std::copy(mem.begin(), mem.end(), r.begin() + wire::kRecordRam);
  return r;
}

bool Interpreter::serial_in(uint8_t& byte, int pin, uint16_t mode) {
  std::optional<uint8_t> b = surroundings_.take_serial_byte();
  // With no input left, neither the byte nor the clock changes.
  if (!b) return false;
  byte = *b;
  Waveform wave;
  wave.kind = WaveKind::SerialIn;
  wave.pin = uint8_t(pin);
  wave.start_ns = ready_at_;
  wave.mode = mode;
  wave.byte = byte;
  report_wave(wave);
  // Advanced after the wave is reported, so the next byte's wave starts where this one ends.
  ready_at_ += serial_byte_ns(mode);
  return true;
}

std::optional<RecordBytes> Interpreter::run(uint64_t& now_ns, uint64_t until_ns) {
  // Each call gives a waiting SERIN one more try; if input is still short, execute() sets the
  // waiting state again and the loop ends.
  if (state_ == ProcessorState::WaitingSerial) state_ = ProcessorState::Running;
  if (state_ == ProcessorState::Running) {
    // Time may have passed while the program waited, and an instruction must not begin before the
    // caller's present.
    ready_at_ = std::max(ready_at_, now_ns);
    RecordBytes record;
    // The limit applies to when an instruction begins. One that starts before until_ns may end
    // after it, and its ready_at_ carries over to the next call.
    while (ready_at_ < until_ns && state_ == ProcessorState::Running) {
      if (execute(record)) {
        // The clock is set to the end of the DEBUG, which can lie beyond until_ns.
        now_ns = ready_at_;
        return record;
      }
    }
  }
  now_ns = std::max(now_ns, until_ns);
  return std::nullopt;
}

std::optional<RecordBytes> Interpreter::step(uint64_t count) {
  if (state_ == ProcessorState::WaitingSerial) state_ = ProcessorState::Running;
  RecordBytes record;
  // No clock is consulted, but ready_at_ still advances through the handlers, so virtual time
  // stays consistent for a later run().
  for (uint64_t i = 0; i < count && state_ == ProcessorState::Running; ++i)
    if (execute(record)) return record;
  return std::nullopt;
}

// One handler per instruction, named by it. Each executes the instruction
// of the step: the time it takes beyond the base (added to ready_at_), what
// it does to the pins, the RAM and the EEPROM, and where the program goes on.
struct InstructionHandlers {
  using Step = Interpreter::Step;
  using End = Interpreter::StepEnd;
  using Handler = End (*)(Interpreter& m, Step& s);

  static int pin_of(const Interpreter& m, const Step& s, int i) {
    // Masked to eight pins, so an operand of 9 means pin 1.
    return int(m.value_of(s.d.operands[size_t(i)]) & 7);
  }
  static void drive(Interpreter& m, const Step& s, bool level) {
    const int p = pin_of(m, s, 0);
    // Latch and direction are both set before execute() reports, so the watcher gets one change
    // and no intermediate state.
    m.set_latch(p, level);
    m.set_direction(p, true);
  }

  static End high(Interpreter& m, Step& s) {
    drive(m, s, true);
    return End::Done;
  }
  static End low(Interpreter& m, Step& s) {
    drive(m, s, false);
    return End::Done;
  }
  static End input(Interpreter& m, Step& s) {
    m.set_direction(pin_of(m, s, 0), false);
    return End::Done;
  }
  static End output(Interpreter& m, Step& s) {
    m.set_direction(pin_of(m, s, 0), true);
    return End::Done;
  }
  static End toggle(Interpreter& m, Step& s) {
    const int p = pin_of(m, s, 0);
    // Inverts the level on the pin, not the latch: an input that reads high becomes an output
    // driving low.
    m.set_latch(p, !((m.pins() >> p) & 1));
    m.set_direction(p, true);
    return End::Done;
  }
  static End reverse(Interpreter& m, Step& s) {
    const int p = pin_of(m, s, 0);
    // The latch is untouched, so a pin turned back into an output drives the level last stored for
    // it.
    m.set_direction(p, !((m.ram_[1] >> p) & 1));
    return End::Done;
  }
  // The waveforms begin once the instruction's own time has passed, its
  // pin set up at its start.
  static Waveform wave_of(WaveKind kind, int pin, const Interpreter& m) {
    Waveform w;
    w.kind = kind;
    w.pin = uint8_t(pin);
    w.start_ns = m.ready_at_;
    return w;
  }
  static End pwm(Interpreter& m, Step& s) {
    const int p = pin_of(m, s, 0);
    m.set_direction(p, true);
    m.report_pins(s.start);
    Waveform w = wave_of(WaveKind::Pwm, p, m);
    w.duty = uint8_t(m.value_of(s.d.operands[1]));
    w.cycles = m.value_of(s.d.operands[2]);
    m.report_wave(w);
    m.ready_at_ += w.cycles * kPwmCycleNs;
    // The pin is an input again once its cycles are done.
    m.set_direction(p, false);
    // Reported here with the end time; the report execute() makes afterwards, stamped with the
    // start, then finds nothing new and cannot go out of order.
    m.report_pins(m.ready_at_);
    return End::Done;
  }
  static End pot(Interpreter& m, Step& s) {
    const uint16_t raw = m.surroundings_.pot_reading(pin_of(m, s, 0), s.start);
    // Scaled in 32 bits as a fraction of 256, then capped to a byte: a raw 400 with scale 128
    // gives 200, while a raw 600 gives 300 and is stored as 255. The unscaled reading is kept for
    // the next DEBUG record.
    const uint32_t scaled = uint32_t(raw) * m.value_of(s.d.operands[1]) / 256;
    m.measurement_ = raw;
    if (m.watcher_) m.watcher_->pot_measured(s.start, pin_of(m, s, 0), raw);
    m.write_variable(s.d.variable, uint16_t(std::min<uint32_t>(255, scaled)));
    return End::Done;
  }
  static End pulsout(Interpreter& m, Step& s) {
    const uint64_t width = m.value_of(s.d.operands[1]) * kPulseUnitNs;
    const uint8_t mask = uint8_t(1 << pin_of(m, s, 0));
    // The pulse exists just in what is reported: latch_ keeps its value, and the second report
    // restores it. A width of 100 lasts 1 ms from the start of the instruction, with the base time
    // following it.
    m.report_pins(s.start, uint8_t(m.latch_ ^ mask), m.ram_[1]);
    m.ready_at_ += width;
    m.report_pins(s.start + width);
    return End::Done;
  }
  static End pulsin(Interpreter& m, Step& s) {
    const int p = pin_of(m, s, 0);
    const bool level = m.value_of(s.d.operands[1]) & 1;
    const uint64_t from = m.ready_at_;
    // Listening starts after the base instruction time and lasts for the full limit.
    std::optional<Pulse> pulse = m.surroundings_.next_pulse(p, level, from, from + kPulsinLimitNs);
    uint16_t width = 0;
    if (pulse) {
      // The width is known only when the pulse ends; the count stops at
      // 65535 units for one that lasts longer.
      const uint64_t units = std::min<uint64_t>(65535, pulse->width_ns / kPulseUnitNs);
      width = uint16_t(units);
      m.ready_at_ = pulse->start_ns + std::min(pulse->width_ns, kPulsinLimitNs);
    } else {
      // No pulse costs the whole limit of 655.35 ms and stores 0.
      m.ready_at_ = from + kPulsinLimitNs;
    }
    m.write_variable(s.d.variable, width);
    return End::Done;
  }
  static End for_(Interpreter& m, Step& s) {
    // The bounds are tested in next(), not here, so the loop body runs at least once.
    m.write_variable(s.d.variable, m.value_of(s.d.operands[0]));
    return End::Done;
  }
  static End read(Interpreter& m, Step& s) {
    // The address wraps at 256, the size of the EEPROM.
    m.write_variable(s.d.variable, (*m.eeprom_)[m.value_of(s.d.operands[0]) & 0xFF]);
    s.next = s.d.label;
    return End::Done;
  }
  // The program is decoded from this same array at each step, so a write can alter instructions
  // that have yet to run.
  static End write(Interpreter& m, Step& s) {
    (*m.eeprom_)[m.value_of(s.d.operands[0]) & 0xFF] = uint8_t(m.value_of(s.d.operands[1]));
    s.next = s.d.label;
    return End::Done;
  }
  static End lookdown(Interpreter& m, Step& s) {
    const uint16_t v = m.value_of(s.d.operands[0]);
    for (uint16_t i = 0; i < s.d.count; ++i) {
      if (m.value_of(s.d.items[i].operand) == v) {
        // The first match wins, and without a match the variable keeps its value.
        m.write_variable(s.d.variable, i);
        break;
      }
    }
    return End::Done;
  }
  static End gosub(Interpreter& m, Step& s) {
    // The stack has no room for a fifth return: the module stops at the
    // GOSUB that overflows it, where the mistake is, rather than losing a
    // return and failing later at a RETURN that has nothing to do with it.
    if (m.gosub_depth_ == kGosubStackDepth) {
      m.set_fault(s.at, kGosubTooDeep);
      return End::Faulted;
    }
    // What is pushed is the GOSUB's number, which return_() looks up in the gosub_table in EEPROM.
    m.gosub_stack_[size_t(m.gosub_depth_++)] = s.d.number;
    s.next = s.d.label;
    return End::Done;
  }
  static End pause(Interpreter& m, Step& s) {
    m.ready_at_ += m.value_of(s.d.operands[0]) * kNsPerMs;
    return End::Done;
  }
  static End random(Interpreter& m, Step& s) {
    m.write_variable(s.d.variable, random_step(m.read_variable(s.d.variable)));
    return End::Done;
  }
  static End button(Interpreter& m, Step& s) {
    const DecodedInstruction& d = s.d;
    const int p = pin_of(m, s, 0);
    const bool down = m.value_of(d.operands[1]) & 1;
    const uint16_t delay = m.value_of(d.operands[2]) & 0xFF;
    const uint16_t rate = m.value_of(d.operands[3]) & 0xFF;
    const bool target = m.value_of(d.operands[4]) & 1;
    uint16_t w = m.read_variable(d.variable);
    bool pressed = false;
    if (((m.pins() >> p) & 1) != down) {
      // Releasing the button clears the workspace, so the next press counts as new.
      w = 0;
    } else if (w == 0) {
      pressed = true;
      // With no auto-repeat the workspace only marks the held button.
      w = delay == 0 ? 255 : delay;
    } else if (delay != 0) {
      // The workspace counts executions, not time. With delay 3 and rate 2, a button held down
      // registers on the 1st, 4th, 6th and 8th pass.
      if (--w == 0) {
        pressed = true;
        w = rate;
      }
    }
    m.write_variable(d.variable, w);
    // A target of 0 takes the branch on passes that do not register a press.
    if (pressed == target) s.next = d.label;
    return End::Done;
  }
  // SOUND drives its pin, left low between and after the notes.
  static End sound(Interpreter& m, Step& s) {
    const int p = pin_of(m, s, 0);
    m.set_latch(p, false);
    m.set_direction(p, true);
    m.report_pins(s.start);
    for (uint16_t i = 0; i < s.d.count; ++i)
      m.notes_[i] = {uint8_t(m.value_of(s.d.items[i].second)), m.value_of(s.d.items[i].operand)};
    Waveform w = wave_of(WaveKind::Sound, p, m);
    // The wave refers to notes_ without owning it, which is why the notes live in the interpreter
    // and not on this stack frame; the next SOUND overwrites them.
    w.notes = std::span<const SoundNote>(m.notes_.data(), s.d.count);
    m.report_wave(w);
    // The end is worked out from the notes and a start that already includes the base time, so it
    // replaces ready_at_ instead of being added to it.
    m.ready_at_ = w.end_ns();
    return End::Done;
  }
  // SEROUT leaves its pin at the line's idle level (a mark): driven in the
  // true and inverted modes, an input in the open ones.
  static End serout(Interpreter& m, Step& s) {
    const DecodedInstruction& d = s.d;
    const int p = pin_of(m, s, 0);
    const uint16_t mode = m.value_of(d.operands[1]);
    if (open_mode(mode)) {
      m.set_direction(p, false);
    } else {
      m.set_latch(p, line_level(mode, true));
      m.set_direction(p, true);
    }
    m.report_pins(s.start);
    auto send = [&](uint8_t b) {
      Waveform w = wave_of(WaveKind::SerialOut, p, m);
      w.mode = mode;
      w.byte = b;
      m.report_wave(w);
      m.surroundings_.send_serial_byte(b);
      m.ready_at_ += serial_byte_ns(mode);
    };
    for (uint16_t i = 0; i < d.count; ++i) {
      const uint16_t v = m.value_of(d.items[i].operand);
      if (!d.items[i].flag) {
        send(uint8_t(v));
        continue;
      }
      // Five places hold the largest value, 65535. Digits come out lowest first and are sent in
      // reverse: 305 is stored as 5, 0, 3. The do loop makes 0 send one digit.
      char digits[5];
      int n = 0;
      uint16_t rest = v;
      do {
        digits[n++] = char('0' + rest % 10);
        rest = uint16_t(rest / 10);
      } while (rest != 0);
      while (n > 0) send(uint8_t(digits[--n]));
    }
    return End::Done;
  }
  // SERIN makes its pin an input; the bytes arrive on it as they are read.
  static End serin(Interpreter& m, Step& s) {
    const DecodedInstruction& d = s.d;
    const int p = pin_of(m, s, 0);
    const uint16_t mode = m.value_of(d.operands[1]);
    m.set_direction(p, false);
    m.report_pins(s.start);
    uint8_t b = 0;
    // Qualifiers first: all of them in a row, starting over on a mismatch.
    uint16_t matched = 0;
    while (matched < d.qualifier_count) {
      if (!m.serial_in(b, p, mode)) {
        m.state_ = ProcessorState::WaitingSerial;
        break;
      }
      if (b == uint8_t(m.value_of(d.items[matched].operand)))
        ++matched;
      else
        matched = b == uint8_t(m.value_of(d.items[0].operand)) ? 1 : 0;
    }
    for (uint16_t i = d.qualifier_count; i < d.count && m.state_ == ProcessorState::Running; ++i) {
      const ListItem& it = d.items[i];
      if (!it.flag) {
        if (!m.serial_in(b, p, mode)) {
          m.state_ = ProcessorState::WaitingSerial;
          break;
        }
        m.write_variable(it.code, b);
        continue;
      }
      // `#`: decimal digits, leading non-digits skipped, ended by a non-digit.
      uint16_t value = 0;
      bool digits = false;
      while (true) {
        if (!m.serial_in(b, p, mode)) {
          // Running out of input after a digit ends the number; before any digit the SERIN waits.
          if (!digits) m.state_ = ProcessorState::WaitingSerial;
          break;
        }
        if (b >= '0' && b <= '9') {
          // Wraps at 16 bits: 70000 is stored as 4464.
          value = uint16_t(value * 10 + (b - '0'));
          digits = true;
        } else if (digits) {
          // The non-digit that ends the number has been taken from the input and is not offered to
          // the next item.
          break;
        }
      }
      if (m.state_ == ProcessorState::Running) m.write_variable(it.code, value);
    }
    return End::Done;
  }
  static End let(Interpreter& m, Step& s) {
    const DecodedInstruction& d = s.d;
    const uint16_t first = m.value_of(d.operands[0]);
    // Operators numbered up to Equal ignore their left side, so the variable is not read for them.
    uint16_t acc = d.number <= uint8_t(image::AssignOperator::Equal)
                       ? apply(d.number, 0, first)
                       : apply(d.number, m.read_variable(d.variable), first);
    // Terms apply strictly left to right with no precedence: 2 + 3 * 4 gives 20. The variable is
    // written after the last term, so a term that names it sees its old value.
    for (uint16_t i = 0; i < d.count; ++i)
      acc = apply(d.items[i].code, acc, m.value_of(d.items[i].operand));
    m.write_variable(d.variable, acc);
    return End::Done;
  }
  static End lookup(Interpreter& m, Step& s) {
    const uint16_t i = m.value_of(s.d.operands[0]);
    // An index past the list leaves the variable unchanged.
    if (i < s.d.count) m.write_variable(s.d.variable, m.value_of(s.d.items[i].operand));
    return End::Done;
  }
  static End next(Interpreter& m, Step& s) {
    const DecodedInstruction& d = s.d;
    const uint16_t step = m.value_of(d.operands[0]);
    const uint16_t v = m.read_variable(d.variable);
    const uint16_t updated = d.number ? uint16_t(v + step) : uint16_t(v - step);
    const uint16_t bound_a = m.value_of(d.operands[1]);
    const uint16_t bound_b = m.value_of(d.operands[2]);
    m.write_variable(d.variable, updated);
    // Tests the 16-bit result, not what the variable could hold. A byte at 255 with step 1 is
    // stored as 0, but 256 is compared, so an upper bound of 255 still ends the loop.
    if (bound_b <= updated && updated <= bound_a) s.next = d.label;
    return End::Done;
  }
  static End if_(Interpreter& m, Step& s) {
    const DecodedInstruction& d = s.d;
    bool result = false;
    for (uint16_t i = 0; i < d.count; ++i) {
      const ListItem& it = d.items[i];
      const bool c = compare(it.field & 7, m.read_variable(it.code), m.value_of(it.operand));
      if (i == 0)
        result = c;
      else if (d.items[i - 1].field & image::kConditionOr)
        result = result || c;
      else
        result = result && c;
    }
    if (result) s.next = d.label;
    return End::Done;
  }
  static End goto_(Interpreter&, Step& s) {
    s.next = s.d.label;
    return End::Done;
  }
  static End branch(Interpreter& m, Step& s) {
    const uint16_t i = m.value_of(s.d.operands[0]);
    // An index past the list falls through to the following instruction.
    if (i < s.d.count) s.next = s.d.items[i].label;
    return End::Done;
  }
  static End return_(Interpreter& m, Step& s) {
    if (m.gosub_depth_ == 0) {
      m.set_fault(s.at, "RETURN without GOSUB");
      return End::Faulted;
    }
    const uint8_t n = m.gosub_stack_[size_t(--m.gosub_depth_)];
    if (!gosub_entry(*m.eeprom_, n, s.next)) {
      m.set_fault(s.at, "gosub_table entry past the end of the EEPROM");
      return End::Faulted;
    }
    return End::Done;
  }
  static End nap(Interpreter& m, Step& s) {
    // Doubles with each step from 18 ms: 3 gives 144 ms and 7 gives 2304 ms, while 8 wraps to 0.
    m.ready_at_ += kNapUnitNs << (m.value_of(s.d.operands[0]) & 7);
    s.next = s.d.label;
    return End::Done;
  }
  static End sleep(Interpreter& m, Step& s) {
    m.ready_at_ += m.value_of(s.d.operands[0]) * kSecondNs;
    s.next = s.d.label;
    return End::Done;
  }
  static End debug(Interpreter& m, Step& s) {
    // Built while the instruction executes, so the record shows the pins as they stood when it
    // began.
    s.record = m.make_record(s.d.field_end);
    s.next = s.d.label;
    return End::Sent;
  }
  static End end(Interpreter& m, Step&) {
    // Latch, directions and RAM stay as they are, so outputs keep driving after the program has
    // ended.
    m.state_ = ProcessorState::Ended;
    return End::Done;
  }

  static constexpr image::InstructionTable<Handler> kTable = {{
      {Instruction::High, high},       {Instruction::Low, low},
      {Instruction::Input, input},     {Instruction::Output, output},
      {Instruction::Toggle, toggle},   {Instruction::Reverse, reverse},
      {Instruction::Pwm, pwm},         {Instruction::Pot, pot},
      {Instruction::Pulsout, pulsout}, {Instruction::Pulsin, pulsin},
      {Instruction::For, for_},        {Instruction::Read, read},
      {Instruction::Write, write},     {Instruction::Lookdown, lookdown},
      {Instruction::Gosub, gosub},     {Instruction::Pause, pause},
      {Instruction::Random, random},   {Instruction::Button, button},
      {Instruction::Sound, sound},     {Instruction::Serout, serout},
      {Instruction::Serin, serin},     {Instruction::Let, let},
      {Instruction::Lookup, lookup},   {Instruction::Next, next},
      {Instruction::If, if_},          {Instruction::Goto, goto_},
      {Instruction::Branch, branch},   {Instruction::Return, return_},
      {Instruction::Nap, nap},         {Instruction::Sleep, sleep},
      {Instruction::Debug, debug},     {Instruction::End, end},
  }};
};

static_assert(image::in_instruction_order(InstructionHandlers::kTable),
              "the handler table is indexed by instruction number");

bool Interpreter::execute(RecordBytes& record) {
  DecodedInstruction& d = current_;
  const uint16_t at = pc_;
  const DecodeFault f = decode_instruction(*eeprom_, at, d);
  // A decoding fault leaves pc_ and the clock at the failed instruction, and it is not counted.
  if (f != DecodeFault::None) {
    set_fault(at, decode_fault_text(f));
    return false;
  }
  // Counts attempts: a SERIN that waits is counted again on each retry.
  ++instructions_;
  last_op_ = d.op;
  Step step{d, at, ready_at_, d.end, record};
  // Must be set before executing_ goes true, because pins() and ram() then take their time from
  // it.
  last_start_ = step.start;
  if (watcher_) watcher_->statement_began(step.start, at, d.op);
  Ram before{};
  if (statements_) before = ram_at(step.start);
  // Added before the handler runs, so waveforms and waits that start from ready_at_ follow the
  // base time.
  ready_at_ += kBaseInstructionNs;
  executing_ = true;
  const StepEnd end = InstructionHandlers::kTable[size_t(d.op)].handler(*this, step);
  executing_ = false;
  switch (end) {
    case StepEnd::Faulted:
      return false;
    case StepEnd::Sent:
      pc_ = step.next;
      last_at_ = at;
      if (statements_) statements_->executed(step.start, at, before, ram_at(step.start));
      return true;
    case StepEnd::Done:
      break;
  }
  // Covers handlers that changed pins without reporting them; for those that did report, this
  // finds no difference.
  report_pins(step.start);
  if (state_ == ProcessorState::WaitingSerial) {
    // Try the whole SERIN again once more input may have come.
    ready_at_ = step.start;
    return false;
  }
  // Committed on completion alone, so after a fault or a wait pc_ still points at the same
  // instruction.
  pc_ = step.next;
  last_at_ = at;
  if (statements_) statements_->executed(step.start, at, before, ram_at(step.start));
  return false;
}

}  // namespace brimo::sim
