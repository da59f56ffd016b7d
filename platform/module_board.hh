#pragma once
// The module on the desk as the host can show it: its pins, what is wired to
// them, what it is doing and what it sends. Only a simulated module has a
// board; on real hardware the pins are not visible to the PC.
#include <array>
#include <cstdint>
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
};

struct BoardPin {
  bool output = false;
  bool level = false;    // the pin's level: the program's on an output, the outside's on an input
  bool outside = false;  // the level the outside world puts on the pin
  bool pot_sweeps = true;
  uint16_t pot = 0;  // the raw reading a POT on the pin would take now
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
  friend bool operator==(const BoardView&, const BoardView&) = default;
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
  // Bytes for SERIN, behind those not yet read; false (nothing sent) when
  // they do not fit.
  virtual bool send_serial(std::span<const uint8_t> bytes) = 0;
  // The last SEROUT bytes received since the start (at most kSerialKept),
  // oldest first.
  virtual int serial_out(std::span<uint8_t, kSerialKept> bytes) = 0;
  // Record `index` (0 the first since the start); false when it is not kept.
  virtual bool record(uint32_t index, BoardRecord& out) = 0;
};

}  // namespace brimo::platform
