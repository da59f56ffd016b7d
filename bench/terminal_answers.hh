#pragma once
// The answers an xterm gives to what brimo asks of its terminal: its default
// colours (OSC 10 and 11, which it also lets be set and reset) and its device
// attributes (DA1). A benchmark's far side of the pseudo-terminal hands it
// what arrives and sends back what it returns; a silent one answers nothing
// but DA1, as a terminal does that knows no default colours.
#include <cstdio>
#include <string>

namespace brimo::terminal {

class TerminalAnswers {
 public:
  explicit TerminalAnswers(bool colours) : colours_(colours) {}

  // Looks at bytes the program wrote; returns the terminal's answers.
  std::string take(const char* bytes, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
      char c = bytes[i];
      if (c == '\x1b' && !(in_osc_ && sequence_.size() > 1)) {
        sequence_.assign(1, char(0x1b));
        in_osc_ = false;
        continue;
      }
      if (sequence_.empty()) continue;
      sequence_ += c;
      if (sequence_.size() == 2) {
        in_osc_ = c == ']';
        if (c != '[' && c != ']') sequence_.clear();
        continue;
      }
      if (in_osc_) {
        bool bel = c == '\x07';
        bool st = c == '\\' && sequence_[sequence_.size() - 2] == '\x1b';
        if (bel || st) {
          std::string body = sequence_.substr(2, sequence_.size() - 2 - (st ? 2 : 1));
          out += osc(body);
          sequence_.clear();
        } else if (sequence_.size() > 80) {
          sequence_.clear();
        }
      } else if (c >= 0x40 && c <= 0x7E) {
        if (sequence_ == "\x1b[c") out += "\x1b[?64;1;2;6;9;15;22c";
        sequence_.clear();
      }
    }
    return out;
  }

 private:
  std::string osc(const std::string& body) {
    if (!colours_) return {};
    if (body == "110") fg_ = kFg;
    if (body == "111") bg_ = kBg;
    if (body.size() < 3 || body[0] != '1' || (body[1] != '0' && body[1] != '1') || body[2] != ';')
      return {};
    std::string& colour = body[1] == '0' ? fg_ : bg_;
    std::string value = body.substr(3);
    if (value == "?") return "\x1b]" + body.substr(0, 2) + ";" + colour + "\x1b\\";
    unsigned r, g, b;
    if (std::sscanf(value.c_str(), "rgb:%2x/%2x/%2x", &r, &g, &b) == 3) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "rgb:%02x%02x/%02x%02x/%02x%02x", r, r, g, g, b, b);
      colour = buf;
    }
    return {};
  }

  static constexpr const char* kFg = "rgb:0000/0000/0000";
  static constexpr const char* kBg = "rgb:ffff/ffff/ffff";
  bool colours_;
  std::string fg_ = kFg, bg_ = kBg;
  std::string sequence_;
  bool in_osc_ = false;
};

}  // namespace brimo::terminal
