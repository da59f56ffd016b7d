#pragma once
// The stepping engine: the processor the wire module runs, in front of the
// interpreter. It holds the program between statements (a breakpoint, a
// step done, a pause, a reset), steps it one statement, over a GOSUB, out
// of one or to a chosen statement, and keeps the module's own time apart
// from the PC's: standing still while it is held, running at a tenth or a
// hundredth of the PC's pace to watch a fast loop, or ahead of it when a
// step is done at once or the program runs as fast as the PC can run it.
//
// Times given to and taken from it are the PC's (the wire's) virtual time;
// the interpreter's are module time. While the program runs in real time
// the two go together, as they do without a stepper. A DEBUG takes module
// time as long as its record takes on the cable, at every speed.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include "platform/module_board.hh"
#include "simulator/interpreter.hh"
#include "simulator/processor.hh"

namespace brimo::sim {

class ModuleStepper final : public Processor {
 public:
  // A step or a program running as fast as it can does at most this many
  // instructions per turn, so that the PC stays responsive; then it goes
  // on at the next turn.
  static constexpr uint64_t kTurnInstructions = 100'000;

  // The module's interpreter, wired to surroundings someone else keeps, or
  // to its own.
  explicit ModuleStepper(Surroundings& surroundings) : m_(surroundings) {}
  ModuleStepper() = default;
  ModuleStepper(const ModuleStepper&) = delete;
  ModuleStepper& operator=(const ModuleStepper&) = delete;

  Interpreter& machine() { return m_; }
  const Interpreter& machine() const { return m_; }

  // Processor.
  void start(std::array<uint8_t, 256>& eeprom, uint64_t now_ns) override;
  std::optional<RecordBytes> run(uint64_t& now_ns, uint64_t until_ns) override;
  void stop() override;
  uint64_t next_step_ns() const override;

  // The controls; `now_ns` is the PC's present moment, up to which the
  // program has run.
  void set_breakpoint(uint16_t address, bool on) { breakpoints_.set(address & 2047, on); }
  void clear_breakpoints() { breakpoints_.reset(); }
  bool breakpoint(uint16_t address) const { return breakpoints_.test(address & 2047); }
  // The next start halts before the first statement, or runs to the
  // statement at `run_to` and halts there.
  void halt_at_start(bool on, std::optional<uint16_t> run_to = std::nullopt) {
    halt_at_start_ = on;
    start_target_ = run_to;
  }
  // Halts (as a step does) once `statements` more have been completed,
  // across any halts between; 0: no limit.
  void halt_after(uint64_t statements) { countdown_ = statements; }
  void pause(uint64_t now_ns);
  void resume(uint64_t now_ns);
  void step(platform::BoardStep how, uint64_t now_ns);
  void run_to(uint16_t address, uint64_t now_ns);
  // The program from its first statement again, halted there; false when
  // none has been started.
  bool restart(uint64_t now_ns);
  void set_speed(platform::BoardSpeed speed, uint64_t now_ns);
  platform::BoardSpeed speed() const { return speed_; }

  // What it is doing.
  bool halted() const { return mode_ == Mode::Halted; }
  // Whether a program has been started and has not ended, faulted or been
  // stopped by a new connection.
  bool program_live() const;
  platform::BoardHalt halt_reason() const { return halted() ? reason_ : platform::BoardHalt::None; }
  uint32_t halts() const { return halts_; }
  // Module time at the PC's moment `now_ns`.
  uint64_t module_ns(uint64_t now_ns) const;
  // Where the program is: the statement it runs next, or, while the time of
  // the statement before still passes (a PAUSE), that one, with the time
  // it has left.
  struct Place {
    uint16_t address;
    uint64_t left_ns;  // 0: at `address`, before it
  };
  Place place(uint64_t now_ns) const;

 private:
  enum class Mode : uint8_t {
    Free,    // runs until a breakpoint
    Halted,  // held
    Into,    // one statement
    Over,    // one statement, then until the GOSUB depth is back
    Out,     // until the GOSUB depth is below where it was
    To,      // until the target statement
  };

  bool paced() const;
  // Module time advanced `wire_ns` of the PC's time at the current speed.
  uint64_t scaled(uint64_t wire_ns) const;
  // Anchors both clocks at this moment.
  void anchor(uint64_t module_ns, uint64_t wire_ns) {
    m0_ = module_ns;
    v0_ = wire_ns;
  }
  // Why the program must halt before the instruction at its pc, if it must.
  platform::BoardHalt due_halt() const;
  void halt(platform::BoardHalt reason, uint64_t module_ns, uint64_t wire_ns);
  // Sets off in a mode from where the program stands at `now_ns`.
  void go(Mode mode, uint64_t now_ns);
  bool inside_statement(uint64_t module_ns) const { return m_.busy_until() > module_ns; }

  Interpreter m_;
  std::array<uint8_t, 256>* eeprom_ = nullptr;
  std::bitset<2048> breakpoints_;
  bool halt_at_start_ = false;
  std::optional<uint16_t> start_target_;
  Mode mode_ = Mode::Free;
  platform::BoardHalt reason_ = platform::BoardHalt::None;
  uint32_t halts_ = 0;
  platform::BoardSpeed speed_ = platform::BoardSpeed::RealTime;
  // Set off from a statement: it runs before any breakpoint or target is
  // looked at again. Into and Over: whether the one statement is still to
  // run.
  bool leaving_ = false;
  bool one_to_run_ = false;
  int depth_ = 0;
  uint16_t target_ = 0;
  uint64_t countdown_ = 0;
  bool counted_out_ = false;
  // Module time m0_ stands for the PC's v0_; paced, module time moves from
  // there at the speed's rate, otherwise it is where the program is.
  uint64_t m0_ = 0;
  uint64_t v0_ = 0;
  // A record sent: the module time and the PC's time it went out at.
  bool record_out_ = false;
  uint64_t record_m_ = 0;
  uint64_t record_v_ = 0;
};

}  // namespace brimo::sim
