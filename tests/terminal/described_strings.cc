#include "described_strings.hh"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brimo::terminal {

namespace {

size_t control_sequence(const std::string& b, size_t at);
size_t glyph(const std::string& b, size_t at, bool utf8);

// A capability's string as the renderer takes it: padding left out.
std::string without_padding(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

}  // namespace

DescribedStrings::DescribedStrings(const std::string& name, int width, int height) {
  TERMINAL* previous = cur_term;
  int error = 0;
  if (setupterm(const_cast<char*>(name.c_str()), -1, &error) != OK) {
    if (cur_term && cur_term != previous) del_curterm(cur_term);
    set_curterm(previous);
    return;
  }
  auto cap = [](const char* n) -> std::string {
    char* s = tigetstr(n);
    // tigetstr gives -1 for a name that is no string capability.
    return (s == nullptr || reinterpret_cast<intptr_t>(s) == -1) ? std::string()
                                                                 : without_padding(s);
  };
  for (const char* n :
       {"clear", "home",  "cr",    "el",    "ed",   "smcup", "rmcup", "smkx", "rmkx", "civis",
        "cnorm", "enacs", "smacs", "rmacs", "sgr0", "bold",  "rev",   "smul", "cuf1", "cub1",
        "cuu1",  "cud1",  "ich1",  "dch1",  "il1",  "dl1",   "ind",   "ri"})
    add(cap(n));
  const int most = std::max(width, height) + 1;
  for (const char* n :
       {"hpa", "vpa", "cuf", "cub", "cuu", "cud", "ich", "dch", "ech", "il", "dl", "indn", "rin"}) {
    std::string c = cap(n);
    if (c.empty()) continue;
    for (int k = 0; k <= most; ++k) add(tiparm(c.c_str(), k));
  }
  if (std::string c = cap("cup"); !c.empty())
    for (int r = 0; r < height; ++r)
      for (int col = 0; col < width; ++col) add(tiparm(c.c_str(), r, col));
  if (std::string c = cap("csr"); !c.empty())
    for (int t = 0; t < height; ++t)
      for (int b = t; b < height; ++b) add(tiparm(c.c_str(), t, b));
  // The repetition that follows a character written (the renderer writes
  // the character itself).
  if (std::string c = cap("rep"); c.rfind("%p1%c", 0) == 0)
    for (int k = 2; k <= most + 1; ++k) add(tiparm(c.substr(5).c_str(), 0, k));
  // Whether libvterm can stand for the terminal: its sequences for moving
  // the cursor and the text are the ECMA-48 ones.
  ecma48_ = true;
  for (const auto& [n, final] : {std::pair{"ich", '@'},
                                 {"dch", 'P'},
                                 {"il", 'L'},
                                 {"dl", 'M'},
                                 {"ech", 'X'},
                                 {"cuf", 'C'},
                                 {"cub", 'D'},
                                 {"cuu", 'A'},
                                 {"cud", 'B'},
                                 {"vpa", 'd'},
                                 {"indn", 'S'},
                                 {"rin", 'T'}}) {
    std::string c = cap(n);
    if (!c.empty() && tiparm(c.c_str(), 3) != std::string("\x1b[3") + final) ecma48_ = false;
  }
  if (std::string c = cap("hpa"); !c.empty()) {
    std::string s = tiparm(c.c_str(), 3);
    if (s != "\x1b[4G" && s != "\x1b[4`") ecma48_ = false;
  }
  if (std::string c = cap("cup"); tiparm(c.c_str(), 2, 3) != std::string("\x1b[3;4H"))
    ecma48_ = false;
  if (std::string c = cap("csr"); !c.empty() && tiparm(c.c_str(), 1, 5) != std::string("\x1b[2;6r"))
    ecma48_ = false;
  // The line-drawing set's characters, whatever bytes they are.
  for (char ch : cap("acsc")) add(std::string(1, ch));
  const int colours = std::min(tigetnum("colors"), 256);
  for (const char* n : {"setaf", "setab"}) {
    std::string c = cap(n);
    if (c.empty()) continue;
    for (int i = 0; i < colours; ++i) add(tiparm(c.c_str(), i));
  }
  del_curterm(cur_term);
  set_curterm(previous);
}

size_t DescribedStrings::malformed_at(const std::string& bytes, bool utf8) const {
  const size_t n = bytes.size();
  std::vector<bool> reached(n + 1, false);
  reached[0] = true;
  for (size_t i = 0; i < n; ++i) {
    if (!reached[i]) continue;
    for (size_t len : matches(bytes, i)) reached[i + len] = true;
    if (size_t len = control_sequence(bytes, i)) reached[i + len] = true;
    if (size_t len = glyph(bytes, i, utf8)) reached[i + len] = true;
  }
  if (reached[n]) return std::string::npos;
  size_t last = 0;
  for (size_t i = 0; i <= n; ++i)
    if (reached[i]) last = i;
  return last;
}

void DescribedStrings::add(const std::string& s) {
  if (s.empty()) return;
  strings_.insert(s);
  starts_[uint8_t(s[0])] = true;
  lengths_.insert(s.size());
}

std::vector<size_t> DescribedStrings::matches(const std::string& bytes, size_t at) const {
  std::vector<size_t> out;
  if (!starts_[uint8_t(bytes[at])]) return out;
  for (size_t len : lengths_)
    if (at + len <= bytes.size() && strings_.count(std::string_view(bytes).substr(at, len)))
      out.push_back(len);
  return out;
}

namespace {

size_t control_sequence(const std::string& b, size_t at) {
  if (at + 1 >= b.size() || b[at] != '\x1b' || b[at + 1] != '[') return 0;
  size_t i = at + 2;
  while (i < b.size() && uint8_t(b[i]) >= 0x30 && uint8_t(b[i]) <= 0x3F) ++i;
  while (i < b.size() && uint8_t(b[i]) >= 0x20 && uint8_t(b[i]) <= 0x2F) ++i;
  if (i < b.size() && uint8_t(b[i]) >= 0x40 && uint8_t(b[i]) <= 0x7E) return i + 1 - at;
  return 0;
}

size_t glyph(const std::string& b, size_t at, bool utf8) {
  uint8_t c = uint8_t(b[at]);
  if (!utf8) return c >= 0x20 && c != 0x7F ? 1 : 0;
  if (c < 0x80) return c >= 0x20 && c != 0x7F && !(c >= '0' && c <= '9') && c != ';' ? 1 : 0;
  size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (len == 0 || at + len > b.size()) return 0;
  for (size_t k = 1; k < len; ++k)
    if ((uint8_t(b[at + k]) & 0xC0) != 0x80) return 0;
  return len;
}

}  // namespace

}  // namespace brimo::terminal
