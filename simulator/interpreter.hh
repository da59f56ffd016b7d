#pragma once
// The simulated module's processor: runs the program stored in its EEPROM
// instruction by instruction in virtual time, with 16 bytes of RAM (byte 0 the
// pins, byte 1 their directions, bytes 2 to 15 B0 to B13), eight pins, a
// four-entry GOSUB stack and the surroundings its pins are wired to.
#include <array>
#include <cstdint>
#include <optional>

#include "simulator/image_decoder.hh"
#include "simulator/processor.hh"
#include "simulator/surroundings.hh"
#include "simulator/waveform.hh"

namespace brimo::sim {

inline constexpr uint64_t kNsPerMs = 1'000'000;
// Every instruction takes this long on top of its own time.
inline constexpr uint64_t kBaseInstructionNs = 250'000;
inline constexpr int kGosubStackDepth = image::kGosubStackDepth;
// The fault of a GOSUB that finds the stack full.
inline constexpr const char* kGosubTooDeep = "GOSUB nested too deep";
// PULSIN gives up after 65535 units of 10 µs.
inline constexpr uint64_t kPulseUnitNs = 10'000;
inline constexpr uint64_t kPulsinLimitNs = 65535 * kPulseUnitNs;

enum class ProcessorState : uint8_t {
  Idle,  // no program started, or stopped by a new connection
  Running,
  WaitingSerial,  // a SERIN has read all the serial input there is
  Ended,          // END
  Faulted,
};

struct ProcessorFault {
  uint16_t address = 0;  // bit address of the instruction that failed
  const char* reason = "";
};

// Sees the pins move as the program drives them, in time order: each time
// an instruction changes the output latch or the directions (at its start;
// a PULSOUT's pulse as two changes, PWM's return to an input at its end),
// each waveform an instruction plays out on a pin or receives on it, each
// measurement a POT takes, and each statement as it begins. Times are
// virtual time.
class PinWatcher {
 public:
  virtual ~PinWatcher() = default;
  virtual void pins_driven(uint64_t at_ns, uint8_t latch, uint8_t directions) = 0;
  virtual void pot_measured(uint64_t at_ns, int pin, uint16_t raw) = 0;
  // From the wave's start to its end the pin follows it, then the latch and
  // the directions again.
  virtual void pin_wave(const Waveform&) {}
  virtual void statement_began(uint64_t /*at_ns*/, uint16_t /*address*/, image::Instruction) {}
};

// The RAM as the program reads it, byte 0 showing the pins' levels.
using Ram = std::array<uint8_t, 16>;

// Sees each instruction the program completes: when it began (virtual
// time), its bit address, and the RAM just before and just after it, both
// with the pins as they stood when it began, so that what differs is what
// the instruction itself changed. A SERIN that waits for input has not
// completed; a faulting instruction never does.
class StatementWatcher {
 public:
  virtual ~StatementWatcher() = default;
  virtual void executed(uint64_t at_ns, uint16_t address, const Ram& before, const Ram& after) = 0;
};

class Interpreter final : public Processor {
 public:
  // A module wired to surroundings that someone else keeps and sets.
  explicit Interpreter(Surroundings& surroundings) : surroundings_(surroundings) {}
  // A module with surroundings of its own: every pot sweeping, inputs low.
  Interpreter() : surroundings_(own_surroundings_) {}
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  Surroundings& surroundings() { return surroundings_; }

  void start(std::array<uint8_t, 256>& eeprom, uint64_t now_ns) override;
  std::optional<RecordBytes> run(uint64_t& now_ns, uint64_t until_ns) override;
  void stop() override;
  uint64_t next_step_ns() const override;

  // Runs up to `count` instructions, ignoring time, and stops early at a
  // DEBUG (its record is returned) or when the program stops.
  std::optional<RecordBytes> step(uint64_t count);
  // The program waits at least until `ns` before its next instruction begins
  // (a record going out, or a waiting SERIN trying again).
  void hold_until(uint64_t ns) {
    if (ready_at_ < ns) ready_at_ = ns;
  }

  ProcessorState state() const { return state_; }
  const ProcessorFault& fault() const { return fault_; }
  // The instruction the program runs next.
  uint16_t pc() const { return pc_; }
  // The instruction completed last (its time may still be passing: a PAUSE);
  // the program's first until one has.
  uint16_t last_address() const { return last_at_; }
  // The GOSUB stack: how many returns it holds, and where the i-th (0 the
  // oldest) goes back to, from the program's gosub_table.
  int gosub_depth() const { return gosub_depth_; }
  std::optional<uint16_t> return_address(int i) const;
  // The RAM as the program reads it, byte 0 showing the pins' levels (as
  // they are at `ns`).
  Ram ram() const;
  Ram ram_at(uint64_t ns) const;
  uint8_t pins() const;
  // The pins' levels at `now_ns`: the latch on outputs, the surroundings on
  // inputs.
  uint8_t pins_at(uint64_t now_ns) const;
  uint8_t latch() const { return latch_; }
  uint8_t directions() const { return ram_[1]; }
  // When the program was last started (the end of its download), and how
  // many times it has been.
  uint64_t started_ns() const { return started_ns_; }
  uint32_t starts() const { return starts_; }
  // The instruction executed last (while running: the one whose time is
  // passing, a PAUSE, NAP or SLEEP), and when it began.
  image::Instruction last_instruction() const { return last_op_; }
  uint64_t last_start_ns() const { return last_start_; }
  void set_watcher(PinWatcher* watcher) { watcher_ = watcher; }
  void set_statement_watcher(StatementWatcher* watcher) { statements_ = watcher; }
  uint16_t measurement() const { return measurement_; }
  uint64_t instructions() const { return instructions_; }
  uint64_t busy_until() const { return ready_at_; }
  uint16_t read_variable(uint8_t code) const;

 private:
  friend struct InstructionHandlers;
  // One instruction as its handler executes it.
  struct Step {
    const DecodedInstruction& d;
    uint16_t at;     // its bit address
    uint64_t start;  // when it began
    uint16_t next;   // where the program goes on: the next instruction, or a jump's label
    RecordBytes& record;
  };
  enum class StepEnd : uint8_t {
    Done,     // the program goes on at `next`
    Faulted,  // the program has stopped where it was
    Sent,     // a DEBUG: the record is in `record`, the program goes on at `next`
  };

  // Executes the instruction at pc_ at time ready_at_ through its handler;
  // returns true when it sent a record into `record`.
  bool execute(RecordBytes& record);
  void write_variable(uint8_t code, uint16_t value);
  uint16_t value_of(const Operand& o) const {
    return o.is_variable() ? read_variable(uint8_t(o.value)) : o.value;
  }
  void set_fault(uint16_t address, const char* reason);
  void set_direction(int pin, bool output);
  void set_latch(int pin, bool level);
  // Tells the watcher of the latch and the directions as they are now (or
  // as given), when they differ from what it was told last.
  void report_pins(uint64_t at_ns) { report_pins(at_ns, latch_, ram_[1]); }
  void report_pins(uint64_t at_ns, uint8_t latch, uint8_t directions);
  void report_wave(const Waveform& wave) {
    if (watcher_) watcher_->pin_wave(wave);
  }
  // Takes the next byte of serial input on `pin`; its bits arrive from now
  // (ready_at_) on.
  bool serial_in(uint8_t& byte, int pin, uint16_t mode);
  RecordBytes make_record(uint16_t key) const;

  Surroundings own_surroundings_;
  Surroundings& surroundings_;
  std::array<uint8_t, 256>* eeprom_ = nullptr;
  std::array<uint8_t, 16> ram_{};  // byte 0 here is the output latch
  uint8_t latch_ = 0;
  std::array<uint8_t, kGosubStackDepth> gosub_stack_{};
  int gosub_depth_ = 0;
  uint16_t measurement_ = 0;
  uint16_t pc_ = image::kProgramStartBit;
  uint16_t last_at_ = image::kProgramStartBit;
  uint64_t ready_at_ = 0;  // when the next instruction begins
  // While an instruction executes, the program reads the pins as they were
  // when it began.
  bool executing_ = false;
  uint64_t last_start_ = 0;
  uint8_t reported_latch_ = 0;
  uint8_t reported_dirs_ = 0;
  std::array<SoundNote, kMaxListItems> notes_{};
  uint64_t instructions_ = 0;
  uint64_t started_ns_ = 0;
  uint32_t starts_ = 0;
  image::Instruction last_op_ = image::Instruction::End;
  PinWatcher* watcher_ = nullptr;
  StatementWatcher* statements_ = nullptr;
  ProcessorState state_ = ProcessorState::Idle;
  ProcessorFault fault_;
  DecodedInstruction current_;
};

// The next state of the 16-bit maximal-length shift register RANDOM steps.
uint16_t random_step(uint16_t v);

}  // namespace brimo::sim
