#pragma once
// The terminal's keyboard between reads and keys (KeyInput) on a clock of
// the test's own: bytes arrive when the test says, and time passes as the
// terminal's key wait lets it pass, taking the keys at each deadline on the
// way. Header only; for the terminal's tests and fuzzers.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "terminal/key_input.hh"

namespace brimo::testing {

class TimedKeyInput {
 public:
  using Clock = terminal::KeyInput::Clock;
  TimedKeyInput(terminal::KeyInput& input, std::function<void(const terminal::InputKey&)> on_key)
      : input_(input), on_key_(std::move(on_key)) {}

  // Bytes read now; the keys ready then go to on_key.
  void read(const uint8_t* bytes, size_t count) {
    input_.push(bytes, count, now_);
    take_all();
  }
  // Time passes as a key wait lets it: through each deadline to the end.
  void pause(std::chrono::milliseconds time) {
    const Clock::time_point end = now_ + time;
    for (auto due = input_.deadline(); due && *due <= end; due = input_.deadline()) {
      now_ = *due;
      take_all();
    }
    now_ = end;
    take_all();
  }

 private:
  void take_all() {
    // Each key takes a byte at least: more keys than the buffer holds is a hang.
    for (size_t keys = 0; auto k = input_.take(now_); ++keys) {
      if (keys > terminal::KeyDecoder::kCapacity) std::abort();
      on_key_(*k);
    }
  }

  terminal::KeyInput& input_;
  std::function<void(const terminal::InputKey&)> on_key_;
  Clock::time_point now_{};
};

}  // namespace brimo::testing
