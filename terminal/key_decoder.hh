#pragma once
// Terminal input to PC keys: bytes as the terminal sends them (text in the
// locale's character set, escape sequences with modifiers, xterm's
// modifyOtherKeys and the CSI u key protocol) become the character, scan code
// and Shift state that the PC keyboard delivers for the same key.
//
// The sequences are read by their general form (ECMA-48: CSI, SS3 and
// terminal strings), so a sequence of a form that no key has is dropped
// whole, whatever bytes it holds, and the bytes after it still decode.
#include <cstddef>
#include <cstdint>

#include "platform/keyboard.hh"

namespace brimo::terminal {

struct DecodedKey {
  platform::RawKey raw;
  bool shift = false;
  // A character key with Alt, as Esc before it or as a modifier the terminal
  // reported: this terminal sends Alt apart from the character.
  bool alt_apart = false;
  // For the characters U+00E1 to U+00FA, which are also what Alt with the
  // letters a to z gives where the terminal sends Alt as the character's
  // eighth bit (Alt-R as U+00F2, in UTF-8 or Latin-1): that letter, 'A' to
  // 'Z'; otherwise 0.
  char eighth_bit_letter = 0;
};

// The PC scan code of a letter key ('A' to 'Z').
uint8_t letter_scan_code(char letter);

// How bytes from 0x80 up arrive: as UTF-8, as bytes of the active code page
// (a terminal running in that page), or as Latin-1.
enum class InputCharset { Utf8, CodePage, Latin1, Ascii };

class KeyDecoder {
 public:
  // capacity: the bytes held at most (kMinCapacity to kCapacity); the keys
  // do not depend on it.
  explicit KeyDecoder(InputCharset charset, size_t capacity = kCapacity);
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // How many bytes push() takes now.
  size_t room() const { return capacity_ - length_; }
  // Hands over bytes read from the terminal; beyond room() they are lost.
  void push(const uint8_t* bytes, size_t count);

  enum class Result {
    Key,      // a key was decoded
    Partial,  // bytes that may start a longer sequence are waiting
    Empty,    // nothing is waiting
  };
  // Decodes the next key. Input that no PC key stands for (mouse reports,
  // terminal answers, characters the code page cannot hold, sequences of an
  // unknown or broken form) is skipped, however long it is: a sequence or
  // string that outgrows the buffer is skipped to its end as it arrives.
  // With force (its wait is over, wait_ms()), the waiting bytes are taken as
  // they are: a lone Esc is Esc, Esc and one more byte are Alt with that key,
  // and the rest of an unfinished sequence is dropped.
  Result next(DecodedKey& key, bool force = false);

  // How long the bytes waiting now (after next() gave Partial) may wait for
  // the rest of their sequence before they are taken as they are: the Esc
  // wait where they would be a key then (a lone Esc, Alt-P), the longer
  // sequence wait where a sequence has begun and would be dropped.
  int wait_ms() const { return partial_is_key_ ? kEscapeWaitMs : kSequenceWaitMs; }

  // How long a lone Esc waits for the rest of a sequence.
  static constexpr int kEscapeWaitMs = 50;
  // How long the rest of a begun sequence may take, as over a slow link.
  static constexpr int kSequenceWaitMs = kEscapeWaitMs + 500;
  // The bytes held at most; a terminal string (ESC ] ...) longer than that
  // is no answer the program asked for and is skipped to its end.
  static constexpr size_t kCapacity = 256;
  static constexpr size_t kMinCapacity = 16;

  // Bytes being skipped to the end of an overlong sequence: a control
  // sequence's parameters to its final byte, or a terminal string to its
  // end (with 0x9C too when it began with an 8-bit introducer).
  enum class Skip : uint8_t { None, Csi, String, String8 };

 private:
  bool skip(bool force);
  void drop(size_t count);

  InputCharset charset_;
  size_t capacity_;
  Skip skip_ = Skip::None;
  bool partial_is_key_ = false;
  uint8_t bytes_[kCapacity] = {};
  size_t length_ = 0;
};

}  // namespace brimo::terminal
