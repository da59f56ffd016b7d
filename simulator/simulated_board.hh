#pragma once
// The simulated module as a board on the desk: the wire-level module on its
// printer port, the interpreter running its program and the surroundings its
// pins are wired to, shown and touched through the host's board, and run on
// in the wall clock's time while the program waits for keys.
#include <array>
#include <cstdint>

#include "platform/background.hh"
#include "platform/module_board.hh"
#include "ports/simulated_port.hh"
#include "simulator/interpreter.hh"
#include "simulator/module_stepper.hh"
#include "simulator/pin_history.hh"
#include "simulator/surroundings.hh"
#include "simulator/wire_module.hh"

namespace brimo::sim {

class SimulatedBoard final : public platform::ModuleBoard, public platform::Background {
 public:
  // Takes over the surroundings' serial output, the module's record and
  // start hooks and the interpreter's pin watcher; all three must outlive
  // the board. The stepper is the module's processor; the inputs and pots as
  // they are now are the ones a download, a reset and reset_inputs bring
  // back.
  SimulatedBoard(ports::SimulatedPorts& ports, WireModule& module, ModuleStepper& stepper);
  SimulatedBoard(const SimulatedBoard&) = delete;
  SimulatedBoard& operator=(const SimulatedBoard&) = delete;

  // Board.
  platform::BoardView view() override;
  void set_outside_level(int pin, bool level) override;
  void set_pot(int pin, uint16_t raw) override;
  void press(int pin) override;
  void reset_inputs() override;
  void keep_inputs(bool on) override;
  bool send_serial(std::span<const uint8_t> bytes) override;
  int serial_out(std::span<uint8_t, kSerialKept> bytes) override;
  bool record(uint32_t index, platform::BoardRecord& out) override;
  bool record_time(uint32_t index, uint64_t& module_ns) override;
  void pin_slots(platform::PinSlots& out) override;
  void set_breakpoints(std::span<const uint16_t> addresses) override;
  void halt_at_start(bool on, std::optional<uint16_t> run_to) override;
  void pause() override;
  void resume() override;
  void step(platform::BoardStep how) override;
  void run_to(uint16_t address) override;
  bool reset() override;
  void set_speed(platform::BoardSpeed speed) override;

  // Background: virtual time catches up with the wall clock and the module
  // runs to it; the wait is until its next event. Nothing to wait for while
  // a transfer is under way (the link drives the module then) or when the
  // program waits for nothing that time brings.
  std::optional<std::chrono::nanoseconds> run_due() override;

 private:
  // The module brought up to the present virtual time.
  void bring_up_to_date();
  // A control acts at the wall clock's present: virtual time catches up
  // with it first, as the module has run on meanwhile.
  void catch_up();
  // A new start of the program empties what the board kept of the old one.
  void follow_start();
  // What a download or a reset starts the program with: the inputs and pots
  // as the board began, unless the user keeps them, and no press. Called
  // from inside the module's own work, so it leaves the module alone.
  void inputs_for_start();
  void put_back_inputs();
  void serial_byte(uint8_t byte);
  // After a control: a step that the PC can do at once is done before the
  // control returns (one port access of the PC's time), so the next look
  // sees where it ended.
  void let_run();

  ports::SimulatedPorts& ports_;
  WireModule& module_;
  ModuleStepper& stepper_;
  Interpreter& interpreter_;
  // What the pins were wired to when the board began.
  std::array<PotSource, kPins> default_pots_;
  uint8_t default_levels_;
  bool keep_inputs_ = false;
  uint32_t program_ = 0;  // the interpreter's starts as last seen
  std::array<uint8_t, kSerialKept> serial_{};
  uint32_t serial_bytes_ = 0;
  std::array<platform::BoardRecord, kRecordsKept> records_{};
  std::array<uint64_t, kRecordsKept> record_ns_{};  // since the program's start
  uint32_t record_count_ = 0;
  PinHistory history_;
};

}  // namespace brimo::sim
