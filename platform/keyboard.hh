#pragma once
// The keyboard underneath the program, as the BIOS offers it: whether a key is
// waiting, read a key as character and scan code, and the shift state.
#include <chrono>
#include <cstdint>

namespace brimo::platform {

struct RawKey {
  uint8_t ch = 0;    // the character delivered, 0 for keys that deliver only a scan code
  uint8_t scan = 0;  // the scan code
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Whether a key is waiting; never waits.
  virtual bool key_waiting() = 0;
  // Blocks until a key is waiting or the display changed size (without
  // spinning).
  virtual void wait_for_key() = 0;
  // Blocks until a key is waiting or the display changed size (true), or
  // `timeout` has passed (false), so that work due meanwhile can be done.
  // A keyboard that cannot time its wait waits for the key.
  virtual bool wait_for_key_for(std::chrono::nanoseconds timeout) {
    (void)timeout;
    wait_for_key();
    return true;
  }
  // Reads the next key; only called when one is waiting.
  virtual RawKey read_key() = 0;
  // Whether either Shift key is held at this moment (for the key just read).
  virtual bool shift_held() = 0;
  // For the key just read, a character: the Alt key it may be instead (a
  // key of scan code only), as a terminal that sends Alt as the character's
  // eighth bit gives it (Alt-R as the character U+00F2); scan code 0 when it
  // is the character for sure.
  virtual RawKey alt_key() { return {}; }
};

// Thrown from a key wait or poll (and from the link's waits, through
// Wire::idle) when the program has been asked to end by a signal; main gives
// the terminal back.
struct SignalExit {
  int signal;
};

}  // namespace brimo::platform
