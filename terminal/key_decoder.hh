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
};

// How bytes from 0x80 up arrive: as UTF-8, as bytes of the active code page
// (a terminal running in that page), or as Latin-1.
enum class InputCharset { Utf8, CodePage, Latin1, Ascii };

class KeyDecoder {
 public:
  explicit KeyDecoder(InputCharset charset);
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // How many bytes push() takes now.
  size_t room() const { return kCapacity - length_; }
  // Hands over bytes read from the terminal; beyond room() they are lost.
  void push(const uint8_t* bytes, size_t count);

  enum class Result {
    Key,      // a key was decoded
    Partial,  // bytes that may start a longer sequence are waiting
    Empty,    // nothing is waiting
  };
  // Decodes the next key. Input that no PC key stands for (mouse reports,
  // terminal answers, characters the code page cannot hold, sequences of an
  // unknown or broken form) is skipped. With force, waiting bytes are taken
  // as they are: a lone Esc after its wait is Esc, Esc and one more byte are
  // Alt with that key, and an unfinished sequence is dropped.
  Result next(DecodedKey& key, bool force = false);

  // How long a lone Esc waits for the rest of a sequence.
  static constexpr int kEscapeWaitMs = 50;
  // The bytes held at most; a terminal string (ESC ] ...) longer than that
  // is no answer the program asked for and is skipped to its end.
  static constexpr size_t kCapacity = 256;

 private:
  // Bytes being skipped to the end of an overlong sequence.
  enum class Skip : uint8_t { None, String, Csi };
  bool skip(bool force);
  void drop(size_t count);

  InputCharset charset_;
  Skip skip_ = Skip::None;
  uint8_t bytes_[kCapacity] = {};
  size_t length_ = 0;
};

}  // namespace brimo::terminal
