#pragma once
// The wall clock for benchmarks of the paced simulated module: while it is
// not yet `real` (the download before a measurement) a sleep of pacing
// passes at once, so the measurement starts from a module that has just
// started its program without waiting the download's second; once real, it
// sleeps and counts its sleeps.
#include <chrono>
#include <thread>

#include "ports/virtual_time.hh"

namespace brimo::test {

class BenchClock final : public ports::WallClock {
 public:
  std::chrono::nanoseconds now() override {
    return std::chrono::steady_clock::now().time_since_epoch() + ahead_;
  }
  void sleep_for(std::chrono::nanoseconds time) override {
    if (!real) {
      ahead_ += time;
      return;
    }
    ++sleeps;
    std::this_thread::sleep_for(time);
  }
  bool real = false;
  int sleeps = 0;

 private:
  std::chrono::nanoseconds ahead_{0};
};

}  // namespace brimo::test
