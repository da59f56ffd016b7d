#pragma once
// The module on the desk as the host can show it: its pins, what is wired to
// them, what it is doing and what it sends. Only a simulated module has a
// board; on real hardware the pins are not visible to the PC.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace brimo::platform {

inline constexpr int kBoardPins = 8;

enum class BoardState : uint8_t {
  NoProgram,      // nothing started yet, or a download stopped it
  Running,        // executing, or in a PAUSE
  Sleeping,       // in a SLEEP
  Napping,        // in a NAP
  WaitingSerial,  // a SERIN waits for input
  Ended,          // at END
  Stopped,        // stopped on a fault
  Halted,         // held between statements (or inside one) by the stepping keys
};

// Why a program being stepped through is held (BoardState::Halted).
enum class BoardHalt : uint8_t {
  None,
  Start,       // before its first statement, as asked for before the download
  Breakpoint,  // before a statement with a breakpoint
  Step,        // a step, a step over or out, or a run to a statement has ended
  Pause,       // asked to stop while it ran
  Reset,       // started again from its first statement
};

// How fast a program that runs on its own goes: as the module does, slowed
// down to watch it, or as fast as the PC can run it. A step is always done
// at once.
enum class BoardSpeed : uint8_t { RealTime, Tenth, Hundredth, Fastest };

enum class BoardStep : uint8_t {
  Into,  // one statement
  Over,  // one statement, a GOSUB with everything it calls
  Out,   // to the statement after the RETURN of the GOSUB it is in
};

inline constexpr int kBoardGosubDepth = 4;

// The top of a pot's turn: the raw reading where a sweeping pot turns back.
inline constexpr uint16_t kPotTop = 1200;

// How long a momentary press holds an input at its other level, in module
// time: a BUTTON that polls every 10 ms or so sees it at once, and one that
// repeats after 20 polls takes it for a single press.
inline constexpr uint64_t kPressNs = 150'000'000;

struct BoardPin {
  bool output = false;
  bool level = false;    // the pin's level: the program's on an output, the outside's on an input
  bool outside = false;  // the level the outside world puts on the pin
  bool pot_sweeps = true;
  uint16_t pot = 0;      // the raw reading a POT on the pin would take now
  bool pressed = false;  // a momentary press holds the outside level at its other one
  friend bool operator==(const BoardPin&, const BoardPin&) = default;
};

// A 32-byte record as the module sends it for a DEBUG.
using BoardRecord = std::array<uint8_t, 32>;

struct BoardView {
  std::array<BoardPin, kBoardPins> pins{};
  BoardState state = BoardState::NoProgram;
  uint32_t program = 0;        // counts the program's starts: a new one after every download
  uint64_t module_ns = 0;      // since the start; for an ended or stopped program, until the stop
  uint16_t fault_address = 0;  // Stopped: the bit address of the instruction
  std::string_view fault_reason;
  uint32_t serial_bytes = 0;  // SEROUT bytes received since the start
  uint32_t records = 0;       // DEBUG records sent since the start
  bool keep_inputs = false;   // a download and a reset keep the inputs and pots as they are
  // Stepping. Halted: why, and the statement it runs next (bit address);
  // when the time of the statement before is still passing (halted inside
  // a PAUSE), that statement and how much of its time is left.
  BoardHalt halt = BoardHalt::None;
  uint32_t halts = 0;  // counts the halts since the board began
  uint16_t pc = 0;
  uint16_t busy_address = 0;
  uint64_t busy_left_ns = 0;
  BoardSpeed speed = BoardSpeed::RealTime;
  // The RAM as the program reads it (byte 0 the pins, 1 their directions,
  // 2 to 15 B0 to B13), and the GOSUB stack as the bit addresses its
  // RETURNs go back to, the oldest first.
  std::array<uint8_t, 16> ram{};
  std::array<uint16_t, kBoardGosubDepth> returns{};
  uint8_t return_count = 0;
  friend bool operator==(const BoardView&, const BoardView&) = default;
};

// The pins over the last seconds of module time, in slots of 20 ms: for
// each pin and slot, its level and whether it was an output at the slot's
// end (or at the present moment, for the newest slot), how often its level
// changed in it (up to 3), and whether PWM, SOUND, SEROUT or SERIN played a
// waveform on it. Slot n covers module time n x 20 ms to (n + 1) x 20 ms;
// a pin's slot n is slots[pin][n % kSlots].
struct PinSlots {
  static constexpr int kSlots = 512;  // 10.24 s
  static constexpr uint64_t kSlotNs = 20'000'000;
  static constexpr uint8_t kLevel = 0x01;
  static constexpr uint8_t kOutput = 0x02;
  static constexpr uint8_t kEdgeUnit = 0x04;
  static constexpr uint8_t kEdges = 0x0C;
  static constexpr uint8_t kWave = 0x10;
  static constexpr uint8_t kKnown = 0x20;  // the board was watching then

  uint64_t newest = 0;  // the slot the present moment is in
  std::array<std::array<uint8_t, kSlots>, kBoardPins> slots{};

  uint8_t at(int pin, uint64_t slot) const { return slots[size_t(pin)][slot % kSlots]; }
  static int edges(uint8_t slot) { return (slot & kEdges) / kEdgeUnit; }
};

class ModuleBoard {
 public:
  static constexpr int kSerialKept = 1024;
  static constexpr int kRecordsKept = 256;

  virtual ~ModuleBoard() = default;
  // The board as of the module's present moment.
  virtual BoardView view() = 0;
  // The level the outside world puts on a pin (a button or a switch).
  virtual void set_outside_level(int pin, bool level) = 0;
  // A pot's raw reading; the pot stops sweeping.
  virtual void set_pot(int pin, uint16_t raw) = 0;
  // Holds a pin's outside level at its other level for kPressNs of module
  // time, as a finger on a button does; pressed again meanwhile, it is held
  // that long from then.
  virtual void press(int pin) = 0;
  // Every outside level and pot back as they were when the board began,
  // every press let go.
  virtual void reset_inputs() = 0;
  // On, a download and a reset leave the outside levels and pots as they
  // are; off (as the board begins), they start the program with them as
  // reset_inputs puts them. A press is let go either way.
  virtual void keep_inputs(bool on) = 0;
  // Bytes for SERIN, behind those not yet read; false (nothing sent) when
  // they do not fit.
  virtual bool send_serial(std::span<const uint8_t> bytes) = 0;
  // The last SEROUT bytes received since the start (at most kSerialKept),
  // oldest first.
  virtual int serial_out(std::span<uint8_t, kSerialKept> bytes) = 0;
  // Record `index` (0 the first since the start); false when it is not kept.
  virtual bool record(uint32_t index, BoardRecord& out) = 0;
  // When record `index` was sent, as module time since the start; false
  // when it is not kept (or the board keeps no times).
  virtual bool record_time(uint32_t /*index*/, uint64_t& /*module_ns*/) { return false; }
  // The pins over the last seconds, up to the present moment (a board
  // without a history leaves every slot unknown).
  virtual void pin_slots(PinSlots& out) { out = PinSlots{}; }

  // Stepping through the program. Breakpoints are bit addresses of
  // statements; they hold for every program from now on. A halted program
  // costs nothing until it is told to go on.
  virtual void set_breakpoints(std::span<const uint16_t> addresses) = 0;
  // The next program a download starts halts before its first statement,
  // or, given a statement's address, runs to it and halts there; off, it
  // runs as started.
  virtual void halt_at_start(bool on, std::optional<uint16_t> run_to) = 0;
  virtual void pause() = 0;
  // Goes on from a halt, until a breakpoint.
  virtual void resume() = 0;
  virtual void step(BoardStep how) = 0;
  // Goes on until the statement at `address` is next (or a breakpoint).
  virtual void run_to(uint16_t address) = 0;
  // The program again from its first statement, halted there, with the
  // inputs and pots as a download would start it (see keep_inputs); false
  // when no program has been started.
  virtual bool reset() = 0;
  virtual void set_speed(BoardSpeed speed) = 0;
};

}  // namespace brimo::platform
