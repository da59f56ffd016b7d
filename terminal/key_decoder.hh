#pragma once
// Terminal input to PC keys: bytes as the terminal sends them (UTF-8 text,
// escape sequences with modifiers, CSI u) become the character, scan code and
// Shift state that the PC keyboard delivers for the same key. libtermkey reads
// the sequences; this maps its keys onto the PC's.
#include <cstddef>
#include <cstdint>

#include "platform/keyboard.hh"

struct TermKey;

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
  // term: the terminal type whose key strings terminfo names (may be null).
  KeyDecoder(const char* term, InputCharset charset);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // How many bytes push() takes now.
  size_t room() const;
  // Hands over bytes read from the terminal (at most room()).
  void push(const uint8_t* bytes, size_t count);

  enum class Result {
    Key,      // a key was decoded
    Partial,  // bytes that may start a longer sequence are waiting
    Empty,    // nothing is waiting
  };
  // Decodes the next key. Input that no PC key stands for (mouse reports,
  // characters the code page cannot hold, unknown sequences) is skipped. With
  // force, waiting bytes are taken as they are: a lone Esc after its wait.
  Result next(DecodedKey& key, bool force = false);

  // How long a lone Esc waits for the rest of a sequence.
  static constexpr int kEscapeWaitMs = 50;

 private:
  // Where the bytes pushed so far stand in a terminal string (ESC ] ...):
  // terminals end their answers with BEL as often as with ST, and termkey
  // knows only ST, so a BEL inside one is handed on as ST.
  enum class StringState { Outside, Escape, Inside, InsideEscape };
  uint8_t follow_string(uint8_t b);

  TermKey* tk_;
  InputCharset charset_;
  StringState string_ = StringState::Outside;
};

}  // namespace brimo::terminal
