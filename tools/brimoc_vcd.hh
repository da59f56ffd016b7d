#pragma once
// brimoc run --vcd: what the module's pins do over module time, as a Value
// Change Dump that waveform viewers such as GTKWave open. One scope holds,
// for each pin n, PINn (its level: the program's on an output, the
// outside's on an input; the edges of PWM, SOUND, SEROUT and SERIN too) and
// DIRn (1 while it is an output); LINE, the line of the statement being run
// (ADDRESS, its bit address, for an image); and, for what the run used,
// DEBUG (an event for each record sent) with DEBUG_COUNT, POTn (the last
// reading POT took), TXn and RXn (the byte SEROUT sends or SERIN receives
// while its bits are on the pin), NOTEn (the note SOUND plays) and CHARGEn
// (the millivolts an RC filter on a PWM pin holds). Nothing is unknown: a
// value that has not come yet is z. Time 0 is the program's start, the
// timescale 1 us, and only changes are written.
//
// A trace draws the edges of at most kMaxWaveEdges waveform steps. From the
// moment a run goes beyond that, the trace says so (a comment, and
// EDGES_OMITTED at 1), and a pin shows x while a waveform plays on it, the
// value signals going on as before.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/source_map.hh"
#include "simulator/interpreter.hh"
#include "simulator/surroundings.hh"
#include "simulator/waveform.hh"

namespace brimo::brimoc {

// A signal as the dump declares it, with how a viewer best shows it.
struct VcdSignal {
  enum class Look : uint8_t { Bit, Decimal, Ascii, Event, Analog };
  std::string name;  // PIN0
  const char* group;
  Look look;
};

class VcdTrace final : public sim::PinWatcher {
 public:
  static constexpr uint64_t kMaxWaveEdges = 2'000'000;

  // The input levels come from the surroundings, also between events (a
  // scheduled change lands at its own moment). `lines` names statements by
  // their lines; without it (an image) by their bit addresses.
  VcdTrace(const sim::Surroundings& surroundings, std::string version, const SourceMap* lines,
           uint64_t max_wave_edges = kMaxWaveEdges);

  // The program's start (its first call) and every change it drives.
  void pins_driven(uint64_t at_ns, uint8_t latch, uint8_t directions) override;
  void pot_measured(uint64_t at_ns, int pin, uint16_t raw) override;
  void pin_wave(const sim::Waveform& wave) override;
  void statement_began(uint64_t at_ns, uint16_t address, image::Instruction op) override;

  // The run ends at `end_ns`: what the module does after it is not traced.
  void stop_at(uint64_t end_ns) { limit_ns_ = end_ns; }
  // Writes everything up to `end_ns` (and nothing after it) and the end
  // time; returns the whole dump (empty when the program never started).
  std::string finish(uint64_t end_ns);
  // The signals the dump declares, in its order; after finish.
  std::vector<VcdSignal> signals() const;
  // When the waveforms' edges were left out from, in microseconds.
  std::optional<uint64_t> edges_omitted_from_us() const { return omitted_from_us_; }

 private:
  struct Value {
    char special = 0;  // 'x' or 'z', or 0 for `number`
    uint16_t number = 0;
    friend bool operator==(const Value&, const Value&) = default;
  };

  // Brings the dump up to `at_ns`: the waveform's steps and its end, and
  // the outside levels' changes before it. With `pins_at` the caller writes
  // the pins at `at_ns` itself, changes of the outside levels then included.
  void catch_up(uint64_t at_ns, bool pins_at = false);
  void write_pins(uint64_t at_ns);
  void set(int signal, uint64_t at_ns, Value value);
  // A signal's value as the dump writes it ("1!", "b101 1", "bz 5").
  static void append_change(std::string& out, int signal, Value value);
  void stamp(uint64_t at_ns);
  void wave_step(const sim::WaveStep& step);
  void omit_edges(uint64_t at_ns);
  void next_input_change(uint64_t after_ns);
  std::string header() const;

  const sim::Surroundings& surroundings_;
  std::string version_;
  const SourceMap* lines_;
  uint64_t max_wave_edges_;
  uint64_t limit_ns_ = sim::kNeverNs;
  std::string body_;
  std::optional<uint64_t> origin_;
  std::optional<uint64_t> stamped_us_;
  uint8_t latch_ = 0;
  uint8_t directions_ = 0;
  std::optional<uint64_t> next_input_;
  // The waveform playing, and what it does to its pin.
  sim::WaveSteps wave_;
  bool wave_on_ = false;
  bool wave_started_ = false;
  uint64_t wave_end_ = 0;
  sim::WaveStep wave_pin_;
  uint64_t wave_edges_ = 0;
  std::optional<uint64_t> omitted_from_us_;
  std::array<uint16_t, sim::kPins> charge_{};
  uint16_t debug_count_ = 0;
  uint16_t last_address_ = 0xFFFF;
  uint16_t last_line_ = 0;
  // Per signal: its value now, its value at time 0, and whether the dump
  // declares it.
  static constexpr int kSignals = 60;
  std::array<Value, kSignals> shown_{};
  std::array<Value, kSignals> initial_{};
  std::array<bool, kSignals> used_{};
};

}  // namespace brimo::brimoc
