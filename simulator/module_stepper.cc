#include "simulator/module_stepper.hh"

#include <algorithm>

namespace brimo::sim {

using platform::BoardHalt;
using platform::BoardSpeed;
using platform::BoardStep;

namespace {

// How many nanoseconds of the PC's time one of the module's takes.
uint64_t slowdown(BoardSpeed speed) {
  switch (speed) {
    case BoardSpeed::Tenth:
      return 10;
    case BoardSpeed::Hundredth:
      return 100;
    case BoardSpeed::RealTime:
    case BoardSpeed::Fastest:
      break;
  }
  return 1;
}

}  // namespace

bool ModuleStepper::program_live() const {
  const ProcessorState s = m_.state();
  return s == ProcessorState::Running || s == ProcessorState::WaitingSerial;
}

bool ModuleStepper::paced() const {
  return mode_ == Mode::Free && speed_ != BoardSpeed::Fastest;
}

uint64_t ModuleStepper::scaled(uint64_t wire_ns) const {
  return wire_ns / slowdown(speed_);
}

uint64_t ModuleStepper::module_ns(uint64_t now_ns) const {
  if (halted() || now_ns <= v0_) return m0_;
  // With no program running the surroundings go on in the PC's time (a
  // sweeping pot keeps sweeping).
  if (!program_live()) return m0_ + (now_ns - v0_);
  return paced() ? m0_ + scaled(now_ns - v0_) : m0_;
}

ModuleStepper::Place ModuleStepper::place(uint64_t now_ns) const {
  if (!program_live()) return {m_.last_address(), 0};
  const uint64_t m = module_ns(now_ns);
  if (inside_statement(m)) return {m_.last_address(), m_.busy_until() - m};
  return {m_.pc(), 0};
}

void ModuleStepper::start(std::array<uint8_t, 256>& eeprom, uint64_t now_ns) {
  eeprom_ = &eeprom;
  record_out_ = false;
  // A new program keeps time with the PC from its start.
  anchor(now_ns, now_ns);
  m_.start(eeprom, now_ns);
  mode_ = Mode::Free;
  leaving_ = false;
  if (halt_at_start_) {
    halt_at_start_ = false;
    if (start_target_) {
      mode_ = Mode::To;
      target_ = *start_target_;
    } else {
      halt(BoardHalt::Start, now_ns, now_ns);
    }
    start_target_.reset();
  }
}

void ModuleStepper::stop() {
  m_.stop();
  mode_ = Mode::Free;
  record_out_ = false;
}

uint64_t ModuleStepper::next_step_ns() const {
  if (halted() || m_.state() != ProcessorState::Running) return kNeverNs;
  if (!paced()) return 0;  // at once: a step, or as fast as it can
  const uint64_t next = m_.busy_until();
  return next <= m0_ ? v0_ : v0_ + (next - m0_) * slowdown(speed_);
}

BoardHalt ModuleStepper::due_halt() const {
  const int depth = m_.gosub_depth();
  if (counted_out_) return BoardHalt::Step;
  if (mode_ == Mode::Into && !one_to_run_) return BoardHalt::Step;
  if (mode_ == Mode::Over && !one_to_run_ && depth <= depth_) return BoardHalt::Step;
  if (leaving_) return BoardHalt::None;
  if (mode_ == Mode::Out && depth < depth_) return BoardHalt::Step;
  if (mode_ == Mode::To && m_.pc() == target_) return BoardHalt::Step;
  if (breakpoint(m_.pc())) return BoardHalt::Breakpoint;
  return BoardHalt::None;
}

void ModuleStepper::halt(BoardHalt reason, uint64_t module_ns, uint64_t wire_ns) {
  counted_out_ = false;
  mode_ = Mode::Halted;
  reason_ = reason;
  ++halts_;
  anchor(module_ns, wire_ns);
}

std::optional<RecordBytes> ModuleStepper::run(uint64_t& now_ns, uint64_t until_ns) {
  if (record_out_) {
    // The program has waited for its record as long as the cable took.
    record_out_ = false;
    const uint64_t sent_ns = now_ns > record_v_ ? now_ns - record_v_ : 0;
    anchor(record_m_ + sent_ns, now_ns);
    m_.hold_until(m0_);
  }
  const uint64_t turn_end = std::max(now_ns, until_ns);
  if (halted() || !program_live()) {
    if (halted()) v0_ = turn_end;
    now_ns = turn_end;
    return std::nullopt;
  }
  const bool pace = paced();
  m_.hold_until(module_ns(now_ns));
  const uint64_t m_until = pace ? module_ns(turn_end) : kNeverNs;
  uint64_t budget = pace ? ~uint64_t{0} : kTurnInstructions;
  while (program_live() && m_.busy_until() < m_until && budget > 0) {
    if (const BoardHalt reason = due_halt(); reason != BoardHalt::None) {
      // It got to the statement when its time came.
      const uint64_t at = m_.busy_until();
      halt(reason, at, pace ? v0_ + (at - m0_) * slowdown(speed_) : now_ns);
      break;
    }
    --budget;
    std::optional<RecordBytes> record = m_.step(1);
    if (m_.state() == ProcessorState::WaitingSerial) break;  // it tries again next turn
    leaving_ = false;
    one_to_run_ = false;
    if (countdown_ > 0 && --countdown_ == 0) counted_out_ = true;
    if (record) {
      // The record goes out now; the program goes on once it has. A step
      // that ends here halts at once, the record still going out.
      record_m_ = m_.busy_until();
      record_v_ = pace ? v0_ + (record_m_ - m0_) * slowdown(speed_) : now_ns;
      record_out_ = true;
      if (const BoardHalt reason = due_halt(); reason != BoardHalt::None)
        halt(reason, record_m_, record_v_);
      now_ns = record_v_;
      return record;
    }
  }
  if (!pace && !halted()) anchor(std::max(m0_, m_.busy_until()), turn_end);
  if (halted()) v0_ = turn_end;
  now_ns = turn_end;
  return std::nullopt;
}

void ModuleStepper::go(Mode mode, uint64_t now_ns) {
  const bool was_halted = halted();
  const uint64_t m = module_ns(now_ns);
  const bool at_statement = was_halted && !inside_statement(m);
  anchor(m, now_ns);
  mode_ = mode;
  leaving_ = at_statement;
  one_to_run_ = at_statement;
  depth_ = m_.gosub_depth();
}

void ModuleStepper::pause(uint64_t now_ns) {
  if (!program_live() || halted()) return;
  halt(BoardHalt::Pause, module_ns(now_ns), now_ns);
}

void ModuleStepper::resume(uint64_t now_ns) {
  if (!program_live() || !halted()) return;
  go(Mode::Free, now_ns);
}

void ModuleStepper::step(BoardStep how, uint64_t now_ns) {
  if (!program_live()) return;
  // Asked while it runs, a step stops it at the next statement.
  const Mode mode = !halted() || how == BoardStep::Into ? Mode::Into
                    : how == BoardStep::Over            ? Mode::Over
                                                        : Mode::Out;
  go(mode, now_ns);
}

void ModuleStepper::run_to(uint16_t address, uint64_t now_ns) {
  if (!program_live()) return;
  go(Mode::To, now_ns);
  target_ = address;
}

bool ModuleStepper::restart(uint64_t now_ns) {
  if (!eeprom_ || m_.state() == ProcessorState::Idle) return false;
  record_out_ = false;
  anchor(now_ns, now_ns);
  m_.start(*eeprom_, now_ns);
  halt(BoardHalt::Reset, now_ns, now_ns);
  return true;
}

void ModuleStepper::set_speed(BoardSpeed speed, uint64_t now_ns) {
  if (!halted()) anchor(module_ns(now_ns), now_ns);
  speed_ = speed;
}

}  // namespace brimo::sim
