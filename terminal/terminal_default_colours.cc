#include "terminal/terminal_default_colours.hh"

#include <cstdio>
#include <cstring>

namespace brimo::terminal {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr const char* kAsk = "\x1b]10;?\x1b\\\x1b]11;?\x1b\\";
constexpr const char* kReset = "\x1b]110\x1b\\\x1b]111\x1b\\";
constexpr const char* kDeviceAttributes = "\x1b[c";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string set_spec(int osc, uint32_t rgb) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b]%d;rgb:%02x/%02x/%02x\x1b\\", osc,
                unsigned(rgb >> 16) & 0xFF, unsigned(rgb >> 8) & 0xFF, unsigned(rgb) & 0xFF);
  return buf;
}

}  // namespace

bool parse_reported_colour(const char* text, size_t length, uint16_t& r, uint16_t& g, uint16_t& b) {
  if (length < 4 || std::memcmp(text, "rgb:", 4) != 0) return false;
  uint16_t* channels[3] = {&r, &g, &b};
  size_t i = 4;
  for (int c = 0; c < 3; ++c) {
    if (c > 0) {
      if (i >= length || text[i] != '/') return false;
      ++i;
    }
    uint32_t value = 0;
    int digits = 0;
    while (i < length && hex_digit(text[i]) >= 0) {
      if (++digits > 4) return false;
      value = value * 16 + uint32_t(hex_digit(text[i]));
      ++i;
    }
    if (digits == 0) return false;
    // Scaled to 16 bits: "af" and "afaf" are the same colour.
    uint32_t top = (1u << (4 * digits)) - 1;
    *channels[c] = uint16_t((value * 65535u + top / 2) / top);
  }
  return i == length;
}

void DefaultColourProbe::begin(uint32_t fg, uint32_t bg) {
  fg_ = fg;
  bg_ = bg;
  for (Group& g : groups_) g = Group{};
  groups_done_ = 0;
  state_ = State::Ground;
  sequence_size_ = 0;
  sequence_overflow_ = false;
  typed_size_ = 0;
}

std::string DefaultColourProbe::request() const {
  std::string s;
  s += kAsk;
  s += kDeviceAttributes;
  s += set_spec(10, fg_) + set_spec(11, bg_);
  s += kAsk;
  s += kDeviceAttributes;
  s += kReset;
  s += kAsk;
  s += kDeviceAttributes;
  return s;
}

void DefaultColourProbe::keep_typed(uint8_t b) {
  // Keys typed while the terminal answers are few; past the room they are
  // lost rather than the answers.
  if (typed_size_ < kTypedRoom) typed_[typed_size_++] = b;
}

void DefaultColourProbe::keep_sequence_as_typed() {
  if (!sequence_overflow_) {
    for (size_t i = 0; i < sequence_size_; ++i) keep_typed(sequence_[i]);
  }
  sequence_size_ = 0;
  sequence_overflow_ = false;
  state_ = State::Ground;
}

void DefaultColourProbe::end_csi() {
  // A device-attributes answer is ESC [ ? ... c; any other sequence is a key.
  bool answer = !sequence_overflow_ && sequence_size_ >= 4 && sequence_[2] == '?' &&
                sequence_[sequence_size_ - 1] == 'c';
  if (answer) {
    if (groups_done_ < kGroups) ++groups_done_;
    sequence_size_ = 0;
    state_ = State::Ground;
    return;
  }
  keep_sequence_as_typed();
}

void DefaultColourProbe::end_osc() {
  // ESC ] 1 0 ; colour or ESC ] 1 1 ; colour; other strings are nobody's keys.
  const char* body = reinterpret_cast<const char*>(sequence_) + 2;
  size_t length = sequence_size_ - 2;
  if (!sequence_overflow_ && groups_done_ < kGroups && length > 3 && body[0] == '1' &&
      (body[1] == '0' || body[1] == '1') && body[2] == ';') {
    Reported r;
    if (parse_reported_colour(body + 3, length - 3, r.r, r.g, r.b)) {
      r.known = true;
      Group& g = groups_[groups_done_];
      (body[1] == '0' ? g.fg : g.bg) = r;
    }
  }
  sequence_size_ = 0;
  sequence_overflow_ = false;
  state_ = State::Ground;
}

void DefaultColourProbe::take(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    bool again = true;
    while (again) {
      again = false;
      switch (state_) {
        case State::Ground:
          if (b == kEsc) {
            sequence_[0] = b;
            sequence_size_ = 1;
            state_ = State::Escape;
          } else {
            keep_typed(b);
          }
          break;
        case State::Escape:
          if (b == '[' || b == ']') {
            sequence_[sequence_size_++] = b;
            state_ = b == '[' ? State::Csi : State::Osc;
          } else {
            // A lone Esc key, or Alt with a key: the key decoder's to read.
            keep_sequence_as_typed();
            again = true;
          }
          break;
        case State::Csi:
          if (b == kEsc) {
            keep_sequence_as_typed();
            again = true;
            break;
          }
          if (sequence_size_ < kSequenceRoom)
            sequence_[sequence_size_++] = b;
          else
            sequence_overflow_ = true;
          if (b >= 0x40 && b <= 0x7E) end_csi();
          break;
        case State::Osc:
          if (b == 0x07) {
            end_osc();
          } else if (b == kEsc) {
            state_ = State::OscEscape;
          } else if (sequence_size_ < kSequenceRoom) {
            sequence_[sequence_size_++] = b;
          } else {
            sequence_overflow_ = true;
          }
          break;
        case State::OscEscape:
          if (b == '\\') {
            end_osc();
          } else {
            // An unterminated string: dropped, and the Esc starts afresh.
            sequence_[0] = kEsc;
            sequence_size_ = 1;
            sequence_overflow_ = false;
            state_ = State::Escape;
            again = true;
          }
          break;
      }
    }
  }
}

void DefaultColourProbe::finish() {
  if (state_ == State::Escape || state_ == State::Csi) keep_sequence_as_typed();
  sequence_size_ = 0;
  sequence_overflow_ = false;
  state_ = State::Ground;
}

bool DefaultColourProbe::matches(const Reported& r, uint32_t rgb) const {
  auto eight = [](uint16_t v) { return uint32_t((v + 128) / 257); };
  return r.known && eight(r.r) == ((rgb >> 16) & 0xFF) && eight(r.g) == ((rgb >> 8) & 0xFF) &&
         eight(r.b) == (rgb & 0xFF);
}

bool DefaultColourProbe::same(const Reported& a, const Reported& b) {
  return a.known && b.known && a.r == b.r && a.g == b.g && a.b == b.b;
}

std::string DefaultColourProbe::colour_spec(const Reported& r) {
  char buf[32];
  // Two digits a channel where they say it all, as they mostly do.
  if (r.r % 257 == 0 && r.g % 257 == 0 && r.b % 257 == 0)
    std::snprintf(buf, sizeof buf, "rgb:%02x/%02x/%02x", r.r / 257, r.g / 257, r.b / 257);
  else
    std::snprintf(buf, sizeof buf, "rgb:%04x/%04x/%04x", r.r, r.g, r.b);
  return buf;
}

bool DefaultColourProbe::accepted() const {
  if (!complete()) return false;
  const Group &before = groups_[0], &set = groups_[1], &reset = groups_[2];
  if (!matches(set.fg, fg_) || !matches(set.bg, bg_)) return false;
  // What was there before is known and can be set again.
  if (before.fg.known && before.bg.known) return true;
  // Unknown before: only a reset that leaves no colour to report gives it back.
  return !reset.fg.known && !reset.bg.known;
}

std::string DefaultColourProbe::set_bytes() const {
  if (!accepted()) return {};
  return set_spec(10, fg_) + set_spec(11, bg_);
}

std::string DefaultColourProbe::restore_bytes() const {
  if (!accepted()) return {};
  std::string s = kReset;
  const Group &before = groups_[0], &reset = groups_[2];
  // A reset that comes back to the colours reported before is all it takes;
  // otherwise they are set again as they were, exactly.
  if (before.fg.known && before.bg.known &&
      !(same(reset.fg, before.fg) && same(reset.bg, before.bg))) {
    s += "\x1b]10;" + colour_spec(before.fg) + "\x1b\\";
    s += "\x1b]11;" + colour_spec(before.bg) + "\x1b\\";
  }
  return s;
}

}  // namespace brimo::terminal
