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
  const bool out = v & 1;
  v = uint16_t(v >> 1);
  if (out) v ^= 0xB400;  // taps 16, 14, 13, 11
  return v;
}

namespace {

constexpr uint64_t kSecondNs = 1'000'000'000;
constexpr uint64_t kPwmCycleNs = 5 * kNsPerMs;
constexpr uint64_t kSoundUnitNs = 12 * kNsPerMs;
constexpr uint64_t kNapUnitNs = 18 * kNsPerMs;
constexpr std::array<uint32_t, 4> kBaud = {2400, 1200, 600, 300};

uint64_t serial_byte_ns(uint16_t mode) {
  return 10 * kSecondNs / kBaud[mode & 3];
}

uint16_t apply(uint8_t op, uint16_t a, uint16_t b) {
  using image::AssignOperator;
  switch (AssignOperator(op)) {
    case AssignOperator::EqualMinus:
      return uint16_t(-b);
    case AssignOperator::Equal:
      return b;
    case AssignOperator::Minus:
      return uint16_t(a - b);
    case AssignOperator::Plus:
      return uint16_t(a + b);
    case AssignOperator::Star:
      return uint16_t(uint32_t(a) * b);
    case AssignOperator::StarStar:
      return uint16_t((uint32_t(a) * b) >> 16);
    case AssignOperator::SlashSlash:
      return b == 0 ? a : uint16_t(a % b);
    case AssignOperator::Slash:
      return b == 0 ? 0xFFFF : uint16_t(a / b);
    case AssignOperator::AndNot:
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
      return std::max(a, b);
    case AssignOperator::Max:
      return std::min(a, b);
  }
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
  return false;
}

}  // namespace

void Interpreter::start(std::array<uint8_t, 256>& eeprom, uint64_t now_ns) {
  eeprom_ = &eeprom;
  ram_.fill(0);
  latch_ = 0;
  gosub_depth_ = 0;
  measurement_ = 0;
  pc_ = image::kProgramStartBit;
  ready_at_ = now_ns;
  started_ns_ = now_ns;
  ++starts_;
  last_op_ = image::Instruction::End;
  fault_ = {};
  state_ = ProcessorState::Running;
  if (watcher_) watcher_->pins_driven(now_ns, latch_, ram_[1]);
}

uint64_t Interpreter::next_step_ns() const {
  return state_ == ProcessorState::Running ? ready_at_ : kNeverNs;
}

void Interpreter::stop() {
  state_ = ProcessorState::Idle;
}

uint8_t Interpreter::pins() const {
  return pins_at(ready_at_);
}

uint8_t Interpreter::pins_at(uint64_t now_ns) const {
  const uint8_t dirs = ram_[1];
  return uint8_t((latch_ & dirs) | (surroundings_.input_levels(now_ns) & ~dirs));
}

std::array<uint8_t, 16> Interpreter::ram() const {
  std::array<uint8_t, 16> r = ram_;
  r[0] = pins();
  return r;
}

uint16_t Interpreter::read_variable(uint8_t code) const {
  return image::variable_value(image::decode_variable(code),
                               [&](int k) -> uint8_t { return k == 0 ? pins() : ram_[size_t(k)]; });
}

void Interpreter::write_variable(uint8_t code, uint16_t value) {
  // Byte 0 written by the program is the output latch; what it reads back
  // depends on the directions.
  auto cell = [&](int k) -> uint8_t& { return k == 0 ? latch_ : ram_[size_t(k)]; };
  const image::Variable& v = image::decode_variable(code);
  switch (v.cls) {
    case image::VariableClass::Bit: {
      const uint8_t mask = uint8_t(1 << v.bit());
      uint8_t& byte = cell(v.byte());
      byte = uint8_t((value & 1) ? byte | mask : byte & ~mask);
      break;
    }
    case image::VariableClass::Byte:
      cell(v.byte()) = uint8_t(value);
      break;
    case image::VariableClass::Word:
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

void Interpreter::set_fault(uint16_t address, const char* reason) {
  fault_ = {address, reason};
  state_ = ProcessorState::Faulted;
}

RecordBytes Interpreter::make_record(uint16_t key) const {
  RecordBytes r{};
  const std::array<uint8_t, 16> mem = ram();
  r[wire::kRecordPins] = mem[0];
  r[wire::kRecordKey] = uint8_t(key);
  r[wire::kRecordKey + 1] = uint8_t(key >> 8);
  r[wire::kRecordMeasurement] = uint8_t(measurement_);
  r[wire::kRecordMeasurement + 1] = uint8_t(measurement_ >> 8);
  std::copy(mem.begin(), mem.end(), r.begin() + wire::kRecordRam);
  return r;
}

bool Interpreter::serial_in(uint8_t& byte, uint64_t byte_ns) {
  std::optional<uint8_t> b = surroundings_.take_serial_byte();
  if (!b) return false;
  byte = *b;
  ready_at_ += byte_ns;
  return true;
}

std::optional<RecordBytes> Interpreter::run(uint64_t& now_ns, uint64_t until_ns) {
  if (state_ == ProcessorState::WaitingSerial) state_ = ProcessorState::Running;
  if (state_ == ProcessorState::Running) {
    ready_at_ = std::max(ready_at_, now_ns);
    RecordBytes record;
    while (ready_at_ < until_ns && state_ == ProcessorState::Running) {
      if (execute(record)) {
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
  for (uint64_t i = 0; i < count && state_ == ProcessorState::Running; ++i)
    if (execute(record)) return record;
  return std::nullopt;
}

bool Interpreter::execute(RecordBytes& record) {
  DecodedInstruction& d = current_;
  const uint16_t at = pc_;
  const DecodeFault f = decode_instruction(*eeprom_, at, d);
  if (f != DecodeFault::None) {
    set_fault(at, decode_fault_text(f));
    return false;
  }
  ++instructions_;
  last_op_ = d.op;
  const uint64_t start = ready_at_;
  const uint8_t latch_before = latch_;
  const uint8_t dirs_before = ram_[1];
  ready_at_ += kBaseInstructionNs;
  uint16_t next = d.end;
  auto pin_of = [&](int i) { return int(value_of(d.operands[size_t(i)]) & 7); };

  switch (d.op) {
    case Instruction::High:
    case Instruction::Low: {
      const int p = pin_of(0);
      set_latch(p, d.op == Instruction::High);
      set_direction(p, true);
      break;
    }
    case Instruction::Toggle: {
      const int p = pin_of(0);
      set_latch(p, !((pins() >> p) & 1));
      set_direction(p, true);
      break;
    }
    case Instruction::Input:
      set_direction(pin_of(0), false);
      break;
    case Instruction::Output:
      set_direction(pin_of(0), true);
      break;
    case Instruction::Reverse: {
      const int p = pin_of(0);
      set_direction(p, !((ram_[1] >> p) & 1));
      break;
    }
    case Instruction::Pwm: {
      const int p = pin_of(0);
      ready_at_ += value_of(d.operands[2]) * kPwmCycleNs;
      set_direction(p, false);
      break;
    }
    case Instruction::Pot: {
      const uint16_t raw = surroundings_.pot_reading(pin_of(0), start);
      const uint32_t scaled = uint32_t(raw) * value_of(d.operands[1]) / 256;
      measurement_ = raw;
      if (watcher_) watcher_->pot_measured(start, pin_of(0), raw);
      write_variable(d.variable, uint16_t(std::min<uint32_t>(255, scaled)));
      break;
    }
    case Instruction::Pulsout:
      if (watcher_) {
        const uint8_t mask = uint8_t(1 << pin_of(0));
        watcher_->pins_driven(start, uint8_t(latch_ ^ mask), ram_[1]);
      }
      ready_at_ += value_of(d.operands[1]) * kPulseUnitNs;
      if (watcher_)
        watcher_->pins_driven(start + value_of(d.operands[1]) * kPulseUnitNs, latch_, ram_[1]);
      break;
    case Instruction::Pulsin: {
      const int p = pin_of(0);
      const bool level = value_of(d.operands[1]) & 1;
      const uint64_t from = ready_at_;
      std::optional<Pulse> pulse = surroundings_.next_pulse(p, level, from, from + kPulsinLimitNs);
      uint16_t width = 0;
      if (pulse) {
        // The width is known only when the pulse ends; the count stops at
        // 65535 units for one that lasts longer.
        const uint64_t units = std::min<uint64_t>(65535, pulse->width_ns / kPulseUnitNs);
        width = uint16_t(units);
        ready_at_ = pulse->start_ns + std::min(pulse->width_ns, kPulsinLimitNs);
      } else {
        ready_at_ = from + kPulsinLimitNs;
      }
      write_variable(d.variable, width);
      break;
    }
    case Instruction::For:
      write_variable(d.variable, value_of(d.operands[0]));
      break;
    case Instruction::Read:
      write_variable(d.variable, (*eeprom_)[value_of(d.operands[0]) & 0xFF]);
      next = d.label;
      break;
    case Instruction::Write:
      (*eeprom_)[value_of(d.operands[0]) & 0xFF] = uint8_t(value_of(d.operands[1]));
      next = d.label;
      break;
    case Instruction::Lookdown: {
      const uint16_t v = value_of(d.operands[0]);
      for (uint16_t i = 0; i < d.count; ++i)
        if (value_of(d.items[i].operand) == v) {
          write_variable(d.variable, i);
          break;
        }
      break;
    }
    case Instruction::Lookup: {
      const uint16_t i = value_of(d.operands[0]);
      if (i < d.count) write_variable(d.variable, value_of(d.items[i].operand));
      break;
    }
    case Instruction::Gosub:
      // A fifth nested GOSUB drops the oldest return.
      if (gosub_depth_ == kGosubStackDepth) {
        std::copy(gosub_stack_.begin() + 1, gosub_stack_.end(), gosub_stack_.begin());
        --gosub_depth_;
      }
      gosub_stack_[size_t(gosub_depth_++)] = d.number;
      next = d.label;
      break;
    case Instruction::Return: {
      if (gosub_depth_ == 0) {
        set_fault(at, "RETURN without GOSUB");
        return false;
      }
      const uint8_t n = gosub_stack_[size_t(--gosub_depth_)];
      if (!gosub_entry(*eeprom_, n, next)) {
        set_fault(at, "gosub_table entry past the end of the EEPROM");
        return false;
      }
      break;
    }
    case Instruction::Pause:
      ready_at_ += value_of(d.operands[0]) * kNsPerMs;
      break;
    case Instruction::Random:
      write_variable(d.variable, random_step(read_variable(d.variable)));
      break;
    case Instruction::Button: {
      const int p = pin_of(0);
      const bool down = value_of(d.operands[1]) & 1;
      const uint16_t delay = value_of(d.operands[2]) & 0xFF;
      const uint16_t rate = value_of(d.operands[3]) & 0xFF;
      const bool target = value_of(d.operands[4]) & 1;
      uint16_t w = read_variable(d.variable);
      bool pressed = false;
      if (((pins() >> p) & 1) != down) {
        w = 0;
      } else if (w == 0) {
        pressed = true;
        // With no auto-repeat the workspace only marks the held button.
        w = delay == 0 ? 255 : delay;
      } else if (delay != 0) {
        if (--w == 0) {
          pressed = true;
          w = rate;
        }
      }
      write_variable(d.variable, w);
      if (pressed == target) next = d.label;
      break;
    }
    case Instruction::Sound:
      for (uint16_t i = 0; i < d.count; ++i)
        ready_at_ += value_of(d.items[i].operand) * kSoundUnitNs;
      break;
    case Instruction::Serout: {
      const uint64_t byte_ns = serial_byte_ns(value_of(d.operands[1]));
      auto send = [&](uint8_t b) {
        surroundings_.send_serial_byte(b);
        ready_at_ += byte_ns;
      };
      for (uint16_t i = 0; i < d.count; ++i) {
        const uint16_t v = value_of(d.items[i].operand);
        if (!d.items[i].flag) {
          send(uint8_t(v));
          continue;
        }
        char digits[5];
        int n = 0;
        uint16_t rest = v;
        do {
          digits[n++] = char('0' + rest % 10);
          rest = uint16_t(rest / 10);
        } while (rest != 0);
        while (n > 0) send(uint8_t(digits[--n]));
      }
      break;
    }
    case Instruction::Serin: {
      const uint64_t byte_ns = serial_byte_ns(value_of(d.operands[1]));
      uint8_t b = 0;
      // Qualifiers first: all of them in a row, starting over on a mismatch.
      uint16_t matched = 0;
      while (matched < d.qualifier_count) {
        if (!serial_in(b, byte_ns)) {
          state_ = ProcessorState::WaitingSerial;
          break;
        }
        if (b == uint8_t(value_of(d.items[matched].operand)))
          ++matched;
        else
          matched = b == uint8_t(value_of(d.items[0].operand)) ? 1 : 0;
      }
      for (uint16_t i = d.qualifier_count; i < d.count && state_ == ProcessorState::Running; ++i) {
        const ListItem& it = d.items[i];
        if (!it.flag) {
          if (!serial_in(b, byte_ns)) {
            state_ = ProcessorState::WaitingSerial;
            break;
          }
          write_variable(it.code, b);
          continue;
        }
        // `#`: decimal digits, leading non-digits skipped, ended by a non-digit.
        uint16_t value = 0;
        bool digits = false;
        while (true) {
          if (!serial_in(b, byte_ns)) {
            if (!digits) state_ = ProcessorState::WaitingSerial;
            break;
          }
          if (b >= '0' && b <= '9') {
            value = uint16_t(value * 10 + (b - '0'));
            digits = true;
          } else if (digits) {
            break;
          }
        }
        if (state_ == ProcessorState::Running) write_variable(it.code, value);
      }
      break;
    }
    case Instruction::Let: {
      const uint16_t first = value_of(d.operands[0]);
      uint16_t acc = d.number <= uint8_t(image::AssignOperator::Equal)
                         ? apply(d.number, 0, first)
                         : apply(d.number, read_variable(d.variable), first);
      for (uint16_t i = 0; i < d.count; ++i)
        acc = apply(d.items[i].code, acc, value_of(d.items[i].operand));
      write_variable(d.variable, acc);
      break;
    }
    case Instruction::Next: {
      const uint16_t step = value_of(d.operands[0]);
      const uint16_t v = read_variable(d.variable);
      const uint16_t updated = d.number ? uint16_t(v + step) : uint16_t(v - step);
      const uint16_t bound_a = value_of(d.operands[1]);
      const uint16_t bound_b = value_of(d.operands[2]);
      write_variable(d.variable, updated);
      if (bound_b <= updated && updated <= bound_a) next = d.label;
      break;
    }
    case Instruction::If: {
      bool result = false;
      for (uint16_t i = 0; i < d.count; ++i) {
        const ListItem& it = d.items[i];
        const bool c = compare(it.field & 7, read_variable(it.code), value_of(it.operand));
        if (i == 0)
          result = c;
        else if (d.items[i - 1].field & image::kConditionOr)
          result = result || c;
        else
          result = result && c;
      }
      if (result) next = d.label;
      break;
    }
    case Instruction::Goto:
      next = d.label;
      break;
    case Instruction::Branch: {
      const uint16_t i = value_of(d.operands[0]);
      if (i < d.count) next = d.items[i].label;
      break;
    }
    case Instruction::Nap:
      ready_at_ += kNapUnitNs << (value_of(d.operands[0]) & 7);
      next = d.label;
      break;
    case Instruction::Sleep:
      ready_at_ += value_of(d.operands[0]) * kSecondNs;
      next = d.label;
      break;
    case Instruction::Debug:
      record = make_record(d.field_end);
      pc_ = d.label;
      return true;
    case Instruction::End:
      state_ = ProcessorState::Ended;
      break;
  }
  // PWM leaves its pin an input once its cycles are done.
  if (watcher_ && (latch_ != latch_before || ram_[1] != dirs_before))
    watcher_->pins_driven(d.op == Instruction::Pwm ? ready_at_ : start, latch_, ram_[1]);
  if (state_ == ProcessorState::WaitingSerial) {
    // Try the whole SERIN again once more input may have come.
    ready_at_ = start;
    return false;
  }
  pc_ = next;
  return false;
}

}  // namespace brimo::sim
