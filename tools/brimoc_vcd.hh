#pragma once
// brimoc run --vcd: the module's pins over module time as a Value Change
// Dump, which waveform viewers such as GTKWave open. One scope holds, for
// each pin n, PINn (its level: the program's on an output, the outside's on
// an input), DIRn (1 while it is an output) and POTn (the raw reading of
// each POT on it, unknown until the first). Time 0 is the program's start,
// the timescale 1 us, and only changes are written.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "simulator/interpreter.hh"
#include "simulator/surroundings.hh"

namespace brimo::brimoc {

class VcdTrace final : public sim::PinWatcher {
 public:
  // The input levels come from the surroundings, also between instructions
  // (a scheduled change lands at its own moment).
  VcdTrace(const sim::Surroundings& surroundings, std::string version);

  // The program's start (its first call) and every change it drives.
  void pins_driven(uint64_t at_ns, uint8_t latch, uint8_t directions) override;
  void pot_measured(uint64_t at_ns, int pin, uint16_t raw) override;
  // Writes the changes of the outside levels up to `end_ns` and the end
  // time; returns the whole dump (empty when the program never started).
  const std::string& finish(uint64_t end_ns);

 private:
  // Brings the dump up to `at_ns`: the outside levels' changes before it.
  void catch_up(uint64_t at_ns);
  void write_changes(uint64_t at_ns);
  void stamp(uint64_t at_ns);

  const sim::Surroundings& surroundings_;
  std::string version_;
  std::string dump_;
  std::optional<uint64_t> origin_;
  uint64_t last_ns_ = 0;
  std::optional<uint64_t> stamped_us_;
  uint8_t latch_ = 0;
  uint8_t directions_ = 0;
  uint8_t levels_shown_ = 0;
  uint8_t directions_shown_ = 0;
  std::array<std::optional<uint16_t>, sim::kPins> pots_{};
};

}  // namespace brimo::brimoc
