#pragma once
// The keyboard's side of the terminal between the reads and the keys: the
// bytes read go to the key decoder, and the bytes that may begin a longer
// sequence wait for the rest of it, timed from the last byte that came.
// Time is handed in, so a test can run it on a clock of its own.
//
// It also tells which keys may be Alt with a letter sent as a character: a
// terminal that sets the character's eighth bit for Alt (xterm's default)
// sends Alt-R as U+00F2, the character that an Italian keyboard types too.
// That can only be so where the program's request for Esc before Alt-keys
// may not reach the terminal (under a terminal multiplexer), and only until
// an Alt key has come apart from its character, which shows that this
// terminal sends them so.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "terminal/key_decoder.hh"

namespace brimo::terminal {

struct InputKey {
  DecodedKey key;
  // The scan code of the Alt key that the key may be instead, 0 when it
  // cannot be one.
  uint8_t alt_scan = 0;
};

class KeyInput {
 public:
  using Clock = std::chrono::steady_clock;

  // alt_may_set_eighth_bit: Alt may arrive as a character's eighth bit.
  explicit KeyInput(InputCharset charset, bool alt_may_set_eighth_bit = false,
                    size_t capacity = KeyDecoder::kCapacity);

  // How many bytes push() takes now.
  size_t room() const { return decoder_.room(); }
  // Bytes read from the terminal at `now`.
  void push(const uint8_t* bytes, size_t count, Clock::time_point now);
  // The next key that is ready at `now`, if any.
  std::optional<InputKey> take(Clock::time_point now);
  // When bytes waiting for the rest of their sequence are taken as they
  // stand (the next take() from then on); none when nothing waits.
  std::optional<Clock::time_point> deadline() const;

 private:
  KeyDecoder decoder_;
  bool alt_may_set_eighth_bit_;
  std::optional<Clock::time_point> waiting_since_;
};

}  // namespace brimo::terminal
