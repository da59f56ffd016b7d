#pragma once
// The commonest colours on screen as the terminal's own default colours.
// ncurses returns to the default colours with one short sequence and ends
// every update in them, so cells in the commonest colours then cost no colour
// sequence at all. OSC 10 and 11 set the default foreground and background
// (xterm, tmux, VTE, kitty and many more), OSC 110 and 111 put them back.
//
// The terminal is trusted only with what it shows: one request asks for the
// colours as they are, sets the new ones and asks again, resets them and asks
// a third time, each group closed by a device-attributes request (DA1), which
// every terminal answers. The new colours are used only when the terminal
// reports them once set, and when what it had before can be given back
// exactly: it reported them and a reset returns to them, or a reset leaves no
// colour behind (tmux without a known client colour). Anything else leaves the
// terminal as it was, and cells get their colours by palette index as always.
//
// Bytes of the terminal's input that are not answers (keys typed meanwhile)
// are kept in order for the key decoder.
#include <cstddef>
#include <cstdint>
#include <string>

namespace brimo::terminal {

class DefaultColourProbe {
 public:
  // fg, bg: the 0xRRGGBB colours the terminal is to take as its defaults.
  void begin(uint32_t fg, uint32_t bg);

  // The bytes to send: the three groups of requests.
  std::string request() const;

  // Takes bytes read from the terminal.
  void take(const uint8_t* bytes, size_t count);
  // Whether all three groups have been answered.
  bool complete() const { return groups_done_ >= kGroups; }
  // Ends the reading: a sequence cut short counts as typed.
  void finish();

  // Whether the terminal shows and gives back the new default colours.
  bool accepted() const;
  // What sets the new colours (after the probe's own reset) and what gives
  // the terminal's colours back at the end. Empty when not accepted.
  std::string set_bytes() const;
  std::string restore_bytes() const;

  // The bytes that were not answers, in the order they came.
  const uint8_t* typed() const { return typed_; }
  size_t typed_size() const { return typed_size_; }

  static constexpr int kGroups = 3;

 private:
  // A colour as the terminal reported it, 16 bits a channel.
  struct Reported {
    bool known = false;
    uint16_t r = 0, g = 0, b = 0;
  };
  struct Group {
    Reported fg, bg;
  };
  enum class State { Ground, Escape, Csi, Osc, OscEscape };

  void keep_typed(uint8_t b);
  void keep_sequence_as_typed();
  void end_csi();
  void end_osc();
  bool matches(const Reported& r, uint32_t rgb) const;
  static bool same(const Reported& a, const Reported& b);
  static std::string colour_spec(const Reported& r);

  uint32_t fg_ = 0, bg_ = 0;
  Group groups_[kGroups];
  int groups_done_ = 0;
  State state_ = State::Ground;
  static constexpr size_t kSequenceRoom = 64;
  uint8_t sequence_[kSequenceRoom] = {};
  size_t sequence_size_ = 0;
  bool sequence_overflow_ = false;
  static constexpr size_t kTypedRoom = 256;
  uint8_t typed_[kTypedRoom] = {};
  size_t typed_size_ = 0;
};

// Reads a colour as terminals report it: rgb:R/G/B with 1 to 4 hex digits a
// channel. Returns false for anything else.
bool parse_reported_colour(const char* text, size_t length, uint16_t& r, uint16_t& g, uint16_t& b);

}  // namespace brimo::terminal
