#include "terminal/terminal_caps.hh"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace brimo::terminal {

namespace {

// A capability's string without padding ("$<5>", "$<2*/>").
std::string string_cap(const char* name) {
  char* s = tigetstr(name);
  // tigetstr gives -1 for a name that is no string capability.
  if (s == nullptr || reinterpret_cast<intptr_t>(s) == -1) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end && *end != '>') ++end;
      // A closed padding mark is dropped: p moves to its '>' and the loop's ++p steps past it, so
      // "\x1b[K$<5>" gives "\x1b[K". A "$<" without a '>' is copied as it stands.
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

bool flag_cap(const char* name) {
  return tigetflag(name) > 0;
}

// tigetnum gives -1 for an absent number and -2 for a name that is no number; both become 0.
int number_cap(const char* name) {
  int n = tigetnum(name);
  return n > 0 ? n : 0;
}

std::string format(const std::string& cap, long a) {
  if (cap.empty()) return {};
  char* s = tiparm(cap.c_str(), a);
  std::string out = s ? s : "";
  // A parameter of 1 is the default of every ECMA-48 sequence of one
  // parameter: "\x1b[1@" is "\x1b[@".
  if (out.size() == 4 && out[0] == '\x1b' && out[1] == '[' && out[2] == '1' && out[3] >= 0x40 &&
      out[3] <= 0x7E)
    out.erase(2, 1);
  return out;
}

std::string format(const std::string& cap, long a, long b) {
  if (cap.empty()) return {};
  char* s = tiparm(cap.c_str(), a, b);
  return s ? s : "";
}

// A parameterised capability, or its one-step form repeated for small counts
// where the terminal has only that.
std::string counted(const std::string& cap, const std::string& one, int n) {
  // A count of 1 prefers the one-step string, a larger one the parameterised string. With only
  // cub1 = "\b", a count of 3 gives three backspaces.
  if (!cap.empty() && (n > 1 || one.empty())) return format(cap, n);
  if (one.empty()) return {};
  std::string s;
  for (int i = 0; i < n; ++i) s += one;
  return s;
}

}  // namespace

std::string sgr_parameters(const std::string& sequence) {
  if (sequence.size() < 4 || sequence[0] != '\x1b' || sequence[1] != '[' || sequence.back() != 'm')
    return {};
  std::string middle = sequence.substr(2, sequence.size() - 3);
  // "\x1b[1m\x1b[7m" begins and ends like one sequence but is refused here, for the escape in its
  // middle.
  for (char c : middle) {
    if (!(c >= '0' && c <= '9') && c != ';' && c != ':') return {};
  }
  return middle;
}

bool TerminalCaps::load(const char* term) {
  TERMINAL* previous = cur_term;
  int error = 0;
  // Only the description is read: nothing goes to the terminal.
  if (setupterm(const_cast<char*>(term), -1, &error) != OK) {
    // A description that is found but cannot serve (a hardcopy terminal)
    // is left in place all the same.
    if (cur_term && cur_term != previous) del_curterm(cur_term);
    set_curterm(previous);
    return false;
  }
  cup_ = string_cap("cup");
  hpa_ = string_cap("hpa");
  vpa_ = string_cap("vpa");
  cuf_ = string_cap("cuf");
  cub_ = string_cap("cub");
  cuu_ = string_cap("cuu");
  cud_ = string_cap("cud");
  cuf1_ = string_cap("cuf1");
  cub1_ = string_cap("cub1");
  cuu1_ = string_cap("cuu1");
  ich_ = string_cap("ich");
  ich1_ = string_cap("ich1");
  dch_ = string_cap("dch");
  dch1_ = string_cap("dch1");
  ech_ = string_cap("ech");
  il_ = string_cap("il");
  il1_ = string_cap("il1");
  dl_ = string_cap("dl");
  dl1_ = string_cap("dl1");
  indn_ = string_cap("indn");
  rin_ = string_cap("rin");
  ind_ = string_cap("ind");
  ri_ = string_cap("ri");
  csr_ = string_cap("csr");
  rep_ = string_cap("rep");
  setaf_ = string_cap("setaf");
  setab_ = string_cap("setab");
  lf_down_ = string_cap("cud1") == "\n";
  standard_cup_ = cup_ == "\x1b[%i%p1%d;%p2%dH";
  for (auto& m : memo_) m.clear();
  for (auto& k : known_) k.clear();
  clear = string_cap("clear");
  home = string_cap("home");
  cr = string_cap("cr");
  el = string_cap("el");
  ed = string_cap("ed");
  smcup = string_cap("smcup");
  rmcup = string_cap("rmcup");
  smkx = string_cap("smkx");
  rmkx = string_cap("rmkx");
  civis = string_cap("civis");
  cnorm = string_cap("cnorm");
  enacs = string_cap("enacs");
  smacs = string_cap("smacs");
  rmacs = string_cap("rmacs");
  sgr0 = string_cap("sgr0");
  bold = string_cap("bold");
  rev = string_cap("rev");
  smul = string_cap("smul");
  // A clear that sets colours of its own ("\x1b[0;37;40m\x1b[H\x1b[J")
  // would not clear in the colour chosen for it: home and erase do.
  if (clear.find('m') != std::string::npos && !ed.empty()) {
    for (size_t at = clear.find("\x1b["); at != std::string::npos;
         at = clear.find("\x1b[", at + 1)) {
      size_t end = clear.find_first_not_of("0123456789;", at + 2);
      if (end != std::string::npos && clear[end] == 'm') {
        clear.clear();
        break;
      }
    }
  }
  back_colour_erase = flag_cap("bce");
  last_cell_scrolls = flag_cap("am") && !flag_cap("xenl");
  colours = (!setaf_.empty() && !setab_.empty()) ? number_cap("colors") : 0;
  // ncv: the attributes that cannot be combined with colours.
  const int ncv = number_cap("ncv");
  constexpr int kNcvReverse = 4, kNcvBold = 32;
  reverse_with_colours = (ncv & kNcvReverse) == 0;
  bold_with_colours = (ncv & kNcvBold) == 0;
  for (char& c : acs) c = 0;
  std::string acsc = string_cap("acsc");
  if (!smacs.empty()) {
    for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
      uint8_t letter = uint8_t(acsc[i]);
      if (letter < 128) acs[letter] = acsc[i + 1];
    }
  }
  const char* name = term ? term : std::getenv("TERM");
  bool tmux_type = name && std::string(name).rfind("tmux", 0) == 0;
  if (tmux_type) {
    back_colour_erase = true;
    if (ech_.empty()) ech_ = "\x1b[%p1%dX";
    if (rep_.empty()) rep_ = "%p1%c\x1b[%p2%{1}%-%db";
  }
  // tmux says where it runs in TMUX, also when TERM names another terminal.
  repeat_any_glyph = !tmux_type && std::getenv("TMUX") == nullptr;
  del_curterm(cur_term);
  set_curterm(previous);

  // The ECMA-48 form of SGR: plain sequences for the attributes and colours,
  // and a reset among them: the first plain SGR sequence in sgr0, whose
  // parameters begin with 0 (or are none).
  auto plain = [](const std::string& s) { return s.empty() || !sgr_parameters(s).empty(); };
  std::string reset;
  bool has_reset = false;
  for (size_t at = sgr0.find("\x1b["); at != std::string::npos && !has_reset;
       at = sgr0.find("\x1b[", at + 1)) {
    size_t end = sgr0.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || sgr0[end] != 'm') continue;
    reset = sgr0.substr(at + 2, end - at - 2);
    has_reset = reset.empty() || reset == "0" || reset.rfind("0;", 0) == 0;
  }
  sgr_reset = reset.empty() ? "0" : reset;
  sgr_off_codes = has_reset && sgr_reset == "0";
  const bool plain_colours = colours == 0 || (!sgr_parameters(format(setaf_, 1)).empty() &&
                                              !sgr_parameters(format(setab_, 1)).empty());
  ecma_sgr = has_reset && plain(bold) && plain(rev) && plain(smul) && plain_colours;
  if (ecma_sgr) {
    // Line drawing by a font (rmacs "\x1b[10m"): the reset's 10 ends it.
    const std::string off = sgr_parameters(rmacs);
    reset_ends_line_drawing = false;
    for (size_t from = 0; !off.empty() && from <= sgr_reset.size();) {
      size_t end = sgr_reset.find(';', from);
      if (end == std::string::npos) end = sgr_reset.size();
      if (sgr_reset.compare(from, end - from, off) == 0) reset_ends_line_drawing = true;
      from = end + 1;
    }
  } else {
    reset_ends_line_drawing = !rmacs.empty() && sgr0.find(rmacs) != std::string::npos;
  }
  return !cup_.empty();
}

const std::string& TerminalCaps::memo(Memo which, int n,
                                      std::string (*make)(const TerminalCaps&, int)) const {
  static const std::string kNone;
  if (n < 0) return kNone;
  if (n >= kMemoRoom) {
    scratch_ = make(*this, n);
    return scratch_;
  }
  // Grown to the largest count asked for: the counts a screen needs are few
  // and small.
  std::deque<std::string>& m = memo_[int(which)];
  std::vector<bool>& known = known_[int(which)];
  if (size_t(n) >= m.size()) {
    m.resize(size_t(n) + 1);
    known.resize(size_t(n) + 1, false);
  }
  if (!known[size_t(n)]) {
    m[size_t(n)] = make(*this, n);
    known[size_t(n)] = true;
  }
  return m[size_t(n)];
}

std::string TerminalCaps::cup(int row, int col) const {
  if (standard_cup_) {
    char buf[16];
    // Adds the one that %i would add: row 4, column 9 gives "\x1b[5;10H". The buffer leaves eleven
    // digits for both numbers together.
    int n = std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, col + 1);
    return std::string(buf, size_t(n));
  }
  return format(cup_, row, col);
}
const std::string& TerminalCaps::hpa(int col) const {
  return memo(Memo::Hpa, col, [](const TerminalCaps& c, int n) { return format(c.hpa_, n); });
}
const std::string& TerminalCaps::vpa(int row) const {
  return memo(Memo::Vpa, row, [](const TerminalCaps& c, int n) { return format(c.vpa_, n); });
}
const std::string& TerminalCaps::cuf(int n) const {
  return memo(Memo::Cuf, n,
              [](const TerminalCaps& c, int k) { return counted(c.cuf_, c.cuf1_, k); });
}
const std::string& TerminalCaps::cub(int n) const {
  return memo(Memo::Cub, n,
              [](const TerminalCaps& c, int k) { return counted(c.cub_, c.cub1_, k); });
}
const std::string& TerminalCaps::cuu(int n) const {
  return memo(Memo::Cuu, n,
              [](const TerminalCaps& c, int k) { return counted(c.cuu_, c.cuu1_, k); });
}
const std::string& TerminalCaps::cud(int n) const {
  // cud1 is a line feed on many terminals, which may scroll: only the
  // parameterised form moves down here.
  return memo(Memo::Cud, n, [](const TerminalCaps& c, int k) { return format(c.cud_, k); });
}
const std::string& TerminalCaps::ich(int n) const {
  return memo(Memo::Ich, n,
              [](const TerminalCaps& c, int k) { return counted(c.ich_, c.ich1_, k); });
}
const std::string& TerminalCaps::dch(int n) const {
  return memo(Memo::Dch, n,
              [](const TerminalCaps& c, int k) { return counted(c.dch_, c.dch1_, k); });
}
const std::string& TerminalCaps::ech(int n) const {
  return memo(Memo::Ech, n, [](const TerminalCaps& c, int k) { return format(c.ech_, k); });
}
const std::string& TerminalCaps::il(int n) const {
  return memo(Memo::Il, n, [](const TerminalCaps& c, int k) { return counted(c.il_, c.il1_, k); });
}
const std::string& TerminalCaps::dl(int n) const {
  return memo(Memo::Dl, n, [](const TerminalCaps& c, int k) { return counted(c.dl_, c.dl1_, k); });
}
const std::string& TerminalCaps::scroll_up(int n) const {
  return memo(Memo::Indn, n, [](const TerminalCaps& c, int k) { return format(c.indn_, k); });
}
const std::string& TerminalCaps::scroll_down(int n) const {
  return memo(Memo::Rin, n, [](const TerminalCaps& c, int k) { return format(c.rin_, k); });
}
// Rows count from 0 and both ends belong to the region: in the standard form, rows 2 to 9 give
// "\x1b[3;10r".
std::string TerminalCaps::csr(int top, int bottom) const {
  return format(csr_, top, bottom);
}
std::string TerminalCaps::csr_reset(int rows) const {
  // The standard form without parameters is the whole screen whatever its
  // size, also after a resize.
  if (csr_ == "\x1b[%i%p1%d;%p2%dr") return "\x1b[r";
  return csr(0, rows - 1);
}

const std::string& TerminalCaps::repeat_last(int n) const {
  return memo(Memo::Rep, n, [](const TerminalCaps& c, int k) -> std::string {
    constexpr std::string_view kOwnChar = "%p1%c";
    if (c.rep_.size() <= kOwnChar.size() || c.rep_.compare(0, kOwnChar.size(), kOwnChar) != 0)
      return {};
    // rep's count includes the character already written, hence k + 1; the 0 fills the character's
    // place. With tmux's string and n = 4, 5 is passed and "\x1b[4b" comes out.
    return format(c.rep_.substr(kOwnChar.size()), 0, k + 1);
  });
}

std::string TerminalCaps::foreground(uint32_t colour) const {
  std::string s = format(setaf_, long(colour));
  return ecma_sgr ? sgr_parameters(s) : s;
}

std::string TerminalCaps::background(uint32_t colour) const {
  std::string s = format(setab_, long(colour));
  return ecma_sgr ? sgr_parameters(s) : s;
}

}  // namespace brimo::terminal
