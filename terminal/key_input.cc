#include "terminal/key_input.hh"

namespace brimo::terminal {

KeyInput::KeyInput(InputCharset charset, bool alt_may_set_eighth_bit, size_t capacity)
    : decoder_(charset, capacity), alt_may_set_eighth_bit_(alt_may_set_eighth_bit) {}

void KeyInput::push(const uint8_t* bytes, size_t count, Clock::time_point now) {
  if (count == 0) return;
  decoder_.push(bytes, count);
  // The rest of a sequence may come byte by byte over a slow link: its wait
  // runs from the last byte.
  if (waiting_since_) waiting_since_ = now;
}

std::optional<InputKey> KeyInput::take(Clock::time_point now) {
  const std::optional<Clock::time_point> due = deadline();
  DecodedKey key;
  switch (decoder_.next(key, due && now >= *due)) {
    case KeyDecoder::Result::Key:
      break;
    case KeyDecoder::Result::Partial:
      if (!waiting_since_ || (due && now >= *due)) waiting_since_ = now;
      return std::nullopt;
    case KeyDecoder::Result::Empty:
      waiting_since_.reset();
      return std::nullopt;
  }
  waiting_since_.reset();
  if (key.alt_apart) alt_may_set_eighth_bit_ = false;
  const char letter = alt_may_set_eighth_bit_ ? key.eighth_bit_letter : char(0);
  return InputKey{key, letter ? letter_scan_code(letter) : uint8_t(0)};
}

std::optional<KeyInput::Clock::time_point> KeyInput::deadline() const {
  if (!waiting_since_) return std::nullopt;
  return *waiting_since_ + std::chrono::milliseconds(decoder_.wait_ms());
}

}  // namespace brimo::terminal
