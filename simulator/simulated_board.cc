#include "simulator/simulated_board.hh"

#include <algorithm>

namespace brimo::sim {

SimulatedBoard::SimulatedBoard(ports::SimulatedPorts& ports, WireModule& module,
                               ModuleStepper& stepper)
    : ports_(ports),
      module_(module),
      stepper_(stepper),
      interpreter_(stepper.machine()),
      default_pots_(stepper.machine().surroundings().pots),
      default_levels_(stepper.machine().surroundings().levels),
      history_(stepper.machine().surroundings()) {
  interpreter_.surroundings().serial_out = [this](uint8_t byte) { serial_byte(byte); };
  interpreter_.set_watcher(&history_);
  module_.on_start = [this] { inputs_for_start(); };
  module_.on_record = [this](const RecordBytes& bytes) {
    follow_start();
    records_[record_count_ % kRecordsKept] = bytes;
    record_ns_[record_count_ % kRecordsKept] =
        interpreter_.last_start_ns() - interpreter_.started_ns();
    ++record_count_;
  };
}

void SimulatedBoard::follow_start() {
  if (interpreter_.starts() == program_) return;
  program_ = interpreter_.starts();
  serial_bytes_ = 0;
  record_count_ = 0;
}

void SimulatedBoard::bring_up_to_date() {
  const uint64_t now = ports_.time().now_ns();
  module_.advance(now);
  follow_start();
  history_.advance(stepper_.module_ns(now));
}

platform::BoardView SimulatedBoard::view() {
  bring_up_to_date();
  const uint64_t wire_now = ports_.time().now_ns();
  // The pins and the program go by module time, which stands still while
  // the program is halted.
  const uint64_t now = stepper_.module_ns(wire_now);
  platform::BoardView v;
  const Surroundings& around = interpreter_.surroundings();
  const uint8_t outside = around.input_levels(now);
  const bool have_program = program_ > 0 && interpreter_.state() != ProcessorState::Idle;
  const uint8_t dirs = have_program ? interpreter_.directions() : 0;
  const uint8_t levels = have_program ? interpreter_.pins_at(now) : outside;
  for (int pin = 0; pin < platform::kBoardPins; ++pin) {
    platform::BoardPin& p = v.pins[size_t(pin)];
    p.output = (dirs >> pin) & 1;
    p.level = (levels >> pin) & 1;
    p.outside = (outside >> pin) & 1;
    p.pressed = around.presses[size_t(pin)].holds(now);
    p.pot_sweeps = around.pots[size_t(pin)].kind == PotSource::Kind::Sweep;
    p.pot = around.pot_reading(pin, now);
  }
  v.program = program_;
  v.serial_bytes = serial_bytes_;
  v.records = record_count_;
  v.keep_inputs = keep_inputs_;
  v.halts = stepper_.halts();
  v.speed = stepper_.speed();
  if (!have_program) return v;
  v.ram = interpreter_.ram_at(now);
  const int depth = interpreter_.gosub_depth();
  for (int i = 0; i < depth; ++i) {
    if (std::optional<uint16_t> to = interpreter_.return_address(i))
      v.returns[size_t(v.return_count++)] = *to;
  }
  const uint64_t start = interpreter_.started_ns();
  v.module_ns = now - start;
  switch (interpreter_.state()) {
    case ProcessorState::Idle:
      break;
    case ProcessorState::Running:
    case ProcessorState::WaitingSerial:
      if (stepper_.halted()) {
        v.state = platform::BoardState::Halted;
        v.halt = stepper_.halt_reason();
        const ModuleStepper::Place place = stepper_.place(wire_now);
        v.pc = place.left_ns > 0 ? interpreter_.pc() : place.address;
        if (place.left_ns > 0) {
          v.busy_address = place.address;
          v.busy_left_ns = place.left_ns;
        }
      } else if (interpreter_.state() == ProcessorState::WaitingSerial) {
        v.state = platform::BoardState::WaitingSerial;
      } else {
        const bool waiting = interpreter_.busy_until() > now;
        const image::Instruction op = interpreter_.last_instruction();
        v.state = waiting && op == image::Instruction::Sleep ? platform::BoardState::Sleeping
                  : waiting && op == image::Instruction::Nap ? platform::BoardState::Napping
                                                             : platform::BoardState::Running;
      }
      break;
    case ProcessorState::Ended:
      v.state = platform::BoardState::Ended;
      v.module_ns = interpreter_.busy_until() - start;
      v.pc = interpreter_.last_address();
      break;
    case ProcessorState::Faulted:
      v.state = platform::BoardState::Stopped;
      v.module_ns = interpreter_.busy_until() - start;
      v.fault_address = interpreter_.fault().address;
      v.fault_reason = interpreter_.fault().reason;
      v.pc = interpreter_.fault().address;
      break;
  }
  return v;
}

void SimulatedBoard::set_outside_level(int pin, bool level) {
  bring_up_to_date();
  uint8_t& levels = interpreter_.surroundings().levels;
  const uint8_t mask = uint8_t(1 << (pin & 7));
  levels = uint8_t(level ? levels | mask : levels & ~mask);
  history_.outside_changed();
}

void SimulatedBoard::set_pot(int pin, uint16_t raw) {
  bring_up_to_date();
  interpreter_.surroundings().pots[size_t(pin & 7)] = {PotSource::Kind::Fixed, raw};
}

void SimulatedBoard::press(int pin) {
  catch_up();
  interpreter_.surroundings().press(pin, stepper_.module_ns(ports_.time().now_ns()),
                                    platform::kPressNs);
}

void SimulatedBoard::reset_inputs() {
  bring_up_to_date();
  put_back_inputs();
}

void SimulatedBoard::put_back_inputs() {
  Surroundings& around = interpreter_.surroundings();
  around.pots = default_pots_;
  around.levels = default_levels_;
  around.release_presses();
}

void SimulatedBoard::keep_inputs(bool on) {
  keep_inputs_ = on;
}

void SimulatedBoard::inputs_for_start() {
  if (keep_inputs_)
    interpreter_.surroundings().release_presses();
  else
    put_back_inputs();
}

bool SimulatedBoard::send_serial(std::span<const uint8_t> bytes) {
  bring_up_to_date();
  return interpreter_.surroundings().add_serial_input(bytes.data(), int(bytes.size()));
}

void SimulatedBoard::serial_byte(uint8_t byte) {
  follow_start();
  serial_[serial_bytes_ % kSerialKept] = byte;
  ++serial_bytes_;
}

int SimulatedBoard::serial_out(std::span<uint8_t, kSerialKept> bytes) {
  const uint32_t kept = std::min<uint32_t>(serial_bytes_, kSerialKept);
  for (uint32_t i = 0; i < kept; ++i) bytes[i] = serial_[(serial_bytes_ - kept + i) % kSerialKept];
  return int(kept);
}

bool SimulatedBoard::record(uint32_t index, platform::BoardRecord& out) {
  if (index >= record_count_ || record_count_ - index > kRecordsKept) return false;
  out = records_[index % kRecordsKept];
  return true;
}

bool SimulatedBoard::record_time(uint32_t index, uint64_t& module_ns) {
  if (index >= record_count_ || record_count_ - index > kRecordsKept) return false;
  module_ns = record_ns_[index % kRecordsKept];
  return true;
}

void SimulatedBoard::pin_slots(platform::PinSlots& out) {
  bring_up_to_date();
  out = history_.slots();
}

void SimulatedBoard::catch_up() {
  if (!ports_.in_transfer()) ports_.time().catch_up();
  bring_up_to_date();
}

void SimulatedBoard::let_run() {
  ports::VirtualTime& time = ports_.time();
  time.step();
  module_.advance(time.now_ns());
  follow_start();
}

void SimulatedBoard::set_breakpoints(std::span<const uint16_t> addresses) {
  stepper_.clear_breakpoints();
  for (uint16_t a : addresses) stepper_.set_breakpoint(a, true);
}

void SimulatedBoard::halt_at_start(bool on, std::optional<uint16_t> run_to) {
  stepper_.halt_at_start(on, run_to);
}

void SimulatedBoard::pause() {
  catch_up();
  stepper_.pause(ports_.time().now_ns());
}

void SimulatedBoard::resume() {
  catch_up();
  stepper_.resume(ports_.time().now_ns());
  let_run();
}

void SimulatedBoard::step(platform::BoardStep how) {
  catch_up();
  stepper_.step(how, ports_.time().now_ns());
  let_run();
}

void SimulatedBoard::run_to(uint16_t address) {
  catch_up();
  stepper_.run_to(address, ports_.time().now_ns());
  let_run();
}

bool SimulatedBoard::reset() {
  catch_up();
  if (!stepper_.restart(ports_.time().now_ns())) return false;
  inputs_for_start();
  follow_start();
  return true;
}

void SimulatedBoard::set_speed(platform::BoardSpeed speed) {
  catch_up();
  stepper_.set_speed(speed, ports_.time().now_ns());
}

std::optional<std::chrono::nanoseconds> SimulatedBoard::run_due() {
  if (ports_.in_transfer()) return std::nullopt;
  ports::VirtualTime& time = ports_.time();
  time.catch_up();
  bring_up_to_date();
  const uint64_t next = module_.next_event_ns();
  if (next == kNeverNs) return std::nullopt;
  return time.wall_until(next);
}

}  // namespace brimo::sim
