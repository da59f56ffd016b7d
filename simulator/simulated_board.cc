#include "simulator/simulated_board.hh"

#include <algorithm>

namespace brimo::sim {

SimulatedBoard::SimulatedBoard(ports::SimulatedPorts& ports, WireModule& module,
                               Interpreter& interpreter)
    : ports_(ports), module_(module), interpreter_(interpreter) {
  interpreter_.surroundings().serial_out = [this](uint8_t byte) { serial_byte(byte); };
  module_.on_record = [this](const RecordBytes& bytes) {
    follow_start();
    records_[record_count_ % kRecordsKept] = bytes;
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
  module_.advance(ports_.time().now_ns());
  follow_start();
}

platform::BoardView SimulatedBoard::view() {
  bring_up_to_date();
  const uint64_t now = ports_.time().now_ns();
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
    p.pot_sweeps = around.pots[size_t(pin)].kind == PotSource::Kind::Sweep;
    p.pot = around.pot_reading(pin, now);
  }
  v.program = program_;
  v.serial_bytes = serial_bytes_;
  v.records = record_count_;
  if (!have_program) return v;
  const uint64_t start = interpreter_.started_ns();
  switch (interpreter_.state()) {
    case ProcessorState::Idle:
      break;
    case ProcessorState::Running: {
      const bool waiting = interpreter_.busy_until() > now;
      const image::Instruction op = interpreter_.last_instruction();
      v.state = waiting && op == image::Instruction::Sleep ? platform::BoardState::Sleeping
                : waiting && op == image::Instruction::Nap ? platform::BoardState::Napping
                                                           : platform::BoardState::Running;
      v.module_ns = now - start;
      break;
    }
    case ProcessorState::WaitingSerial:
      v.state = platform::BoardState::WaitingSerial;
      v.module_ns = now - start;
      break;
    case ProcessorState::Ended:
      v.state = platform::BoardState::Ended;
      v.module_ns = interpreter_.busy_until() - start;
      break;
    case ProcessorState::Faulted:
      v.state = platform::BoardState::Stopped;
      v.module_ns = interpreter_.busy_until() - start;
      v.fault_address = interpreter_.fault().address;
      v.fault_reason = interpreter_.fault().reason;
      break;
  }
  return v;
}

void SimulatedBoard::set_outside_level(int pin, bool level) {
  bring_up_to_date();
  uint8_t& levels = interpreter_.surroundings().levels;
  const uint8_t mask = uint8_t(1 << (pin & 7));
  levels = uint8_t(level ? levels | mask : levels & ~mask);
}

void SimulatedBoard::set_pot(int pin, uint16_t raw) {
  bring_up_to_date();
  interpreter_.surroundings().pots[size_t(pin & 7)] = {PotSource::Kind::Fixed, raw};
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
