#include "testing/simulator/scripted_processor.hh"

namespace brimo::testing {

ScriptedProcessor::ScriptedProcessor(std::vector<ScriptedStep> steps, bool repeat)
    : steps_(std::move(steps)), repeat_(repeat) {}

void ScriptedProcessor::start(std::array<uint8_t, 256>& eeprom, uint64_t) {
  running_ = true;
  next_ = 0;
  waited_ns_ = 0;
  ++starts_;
  started_with_ = eeprom;
}

std::optional<sim::RecordBytes> ScriptedProcessor::run(uint64_t& now_ns, uint64_t until_ns) {
  if (!running_ || until_ns <= now_ns) return std::nullopt;
  if (next_ == steps_.size()) {
    if (!repeat_ || steps_.empty()) {
      now_ns = until_ns;
      return std::nullopt;
    }
    next_ = 0;
  }
  const ScriptedStep& step = steps_[next_];
  uint64_t left = step.delay_ns - waited_ns_;
  if (until_ns - now_ns < left) {
    waited_ns_ += until_ns - now_ns;
    now_ns = until_ns;
    return std::nullopt;
  }
  now_ns += left;
  waited_ns_ = 0;
  ++next_;
  ++records_sent_;
  return step.record;
}

}  // namespace brimo::testing
