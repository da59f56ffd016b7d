#pragma once
// A stand-in for the processor that runs the stored program: after the
// download it sends the given records, each after the given running time,
// and keeps a copy of the EEPROM it was started with.
#include <array>
#include <cstdint>
#include <vector>

#include "simulator/processor.hh"

namespace brimo::testing {

struct ScriptedStep {
  uint64_t delay_ns;  // running time before the record, after the previous one was sent
  sim::RecordBytes record;
};

class ScriptedProcessor : public sim::Processor {
 public:
  explicit ScriptedProcessor(std::vector<ScriptedStep> steps, bool repeat = false);

  void start(std::array<uint8_t, 256>& eeprom, uint64_t now_ns) override;
  std::optional<sim::RecordBytes> run(uint64_t& now_ns, uint64_t until_ns) override;
  void stop() override { running_ = false; }

  bool running() const { return running_; }
  int starts() const { return starts_; }
  int records_sent() const { return records_sent_; }
  const std::array<uint8_t, 256>& started_with() const { return started_with_; }

 private:
  std::vector<ScriptedStep> steps_;
  bool repeat_;
  bool running_ = false;
  size_t next_ = 0;
  uint64_t waited_ns_ = 0;
  int starts_ = 0;
  int records_sent_ = 0;
  std::array<uint8_t, 256> started_with_{};
};

}  // namespace brimo::testing
