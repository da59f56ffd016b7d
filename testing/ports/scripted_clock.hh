#pragma once
// The wall clock of a scripted session: the time a scripted keyboard lets
// pass in its timed waits and pauses, which the simulated PC's pacing also
// moves on when it sleeps. A paced simulated PC on it runs in step with the
// script, and no test waits for real time.
#include <chrono>

#include "ports/virtual_time.hh"
#include "testing/scripted.hh"

namespace brimo::testing {

class ScriptedWallClock final : public ports::WallClock {
 public:
  explicit ScriptedWallClock(ScriptedKeyboard& keys) : keys_(keys) {}
  std::chrono::nanoseconds now() override { return keys_.now; }
  void sleep_for(std::chrono::nanoseconds time) override { keys_.now += time; }

 private:
  ScriptedKeyboard& keys_;
};

}  // namespace brimo::testing
