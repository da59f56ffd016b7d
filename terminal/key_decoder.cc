#include "terminal/key_decoder.hh"

#include <algorithm>
#include <cstring>
#include <optional>

#include "terminal/cp437.hh"

namespace brimo::terminal {

namespace {

constexpr uint8_t kEsc = 0x1B;

// Modifier bits as the terminals number them (the parameter is 1 + bits);
// the higher bits (Super, Hyper, Meta, the locks) change no PC key.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// The keys that deliver no character, as the sequences name them.
// clang-format off
enum class Sym : uint8_t {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Backspace, Tab, Enter, Escape,
  KpEnter, Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9, KpPeriod,
  KpPlus, KpMinus, KpMult, KpDiv, KpEquals, KpComma,
};
// clang-format on

using Skip = KeyDecoder::Skip;

// What the front of the input holds.
struct Token {
  enum Kind : uint8_t {
    Partial,   // the start of a sequence whose rest may still come
    Drop,      // length bytes that are no key
    Skip,      // an overlong sequence: drop length bytes, skip the rest to its end
    Char,      // a character cp (Unicode, or a code-page byte when page_byte)
    Key,       // a key without a character
    Function,  // function key number
  } kind;
  size_t length = 0;
  long cp = 0;
  bool page_byte = false;
  Sym sym = Sym::Up;
  int number = 0;
  int mods = 0;
  // Skip, and a Partial that fills the buffer: what the rest is skipped as.
  KeyDecoder::Skip skip = KeyDecoder::Skip::None;
  // A Partial that fills the buffer: the bytes at its end that stay for the
  // skipping (the Esc that may begin a string's end).
  size_t keep = 0;
  // A Partial that is a key once its wait is over but may as well begin a
  // sequence that is still on its way (Esc P: Alt-P, or a device control
  // string): it waits as long as a sequence.
  bool may_begin = false;
};

Token partial(Skip skip, size_t keep = 0) {
  Token t{Token::Partial};
  t.skip = skip;
  t.keep = keep;
  return t;
}
Token skipped(Skip skip, size_t length) {
  Token t{Token::Skip, length};
  t.skip = skip;
  return t;
}
Token dropped(size_t length) {
  return Token{Token::Drop, length};
}
Token char_token(long cp, size_t length, int mods = 0) {
  Token t{Token::Char, length};
  t.cp = cp;
  t.mods = mods;
  return t;
}
Token sym_token(Sym sym, size_t length, int mods = 0) {
  Token t{Token::Key, length};
  t.sym = sym;
  t.mods = mods;
  return t;
}
Token function_token(int number, size_t length, int mods) {
  Token t{Token::Function, length};
  t.number = number;
  t.mods = mods;
  return t;
}

// A control character, typed as it is or reported by its code in CSI u:
// Backspace (either code), Tab, Enter and Esc are keys, the rest Ctrl with
// the character they come from.
Token control_token(int c, size_t length, int mods) {
  switch (c) {
    case 0x08:
    case 0x7F:
      return sym_token(Sym::Backspace, length, mods);
    case 0x09:
      return sym_token(Sym::Tab, length, mods);
    case 0x0D:
      return sym_token(Sym::Enter, length, mods);
    case 0x1B:
      return sym_token(Sym::Escape, length, mods);
    case 0x00:
      return char_token(' ', length, mods | kCtrl);
    default:
      return char_token(c <= 0x1A ? c + 0x60 : c + 0x40, length, mods | kCtrl);
  }
}

// The input being read: bytes [0, n), in the charset; forced when the wait
// for the rest of a sequence is over.
struct Reader {
  const uint8_t* b;
  size_t n;
  InputCharset charset;
  bool force;

  Token read(size_t at, bool meta) const;
  Token escape(size_t at, bool meta) const;
  Token csi(size_t start, size_t at) const;
  Token ss3(size_t start, size_t at) const;
  Token string(size_t start, size_t at, bool eight_bit) const;
  Token utf8(size_t at) const;
  // The end of the input inside the sequence from start: wait for the rest,
  // or drop the sequence once the wait is over. Should it fill the buffer,
  // it is skipped as `skip` says.
  Token unfinished(size_t start, Skip skip = Skip::Csi) const {
    return force ? dropped(n - start) : partial(skip);
  }
};

// A control sequence longer than this is no key and no answer.
constexpr size_t kMaxSequence = 64;
// What cannot be skipped as it comes, as a sequence or a string can, always
// fits: an old-form mouse report after Esc (7 bytes), Alt with a character.
static_assert(KeyDecoder::kMinCapacity >= 8);
constexpr int kMaxParams = 8, kMaxSubParams = 4;

// The parts of a control sequence: CSI, an optional private marker
// (< = > ?), parameters (numbers, ; between them, : between sub-parameters),
// intermediate bytes (0x20 to 0x2F) and the final byte (0x40 to 0x7E).
struct Csi {
  uint8_t marker = 0;
  uint8_t intermediate = 0;
  int intermediates = 0;
  uint8_t final = 0;
  bool broken = false;  // parameters after intermediates, a marker inside, too many parts
  int count = 1;
  int subs[kMaxParams] = {1};
  long param[kMaxParams][kMaxSubParams];
  Csi() {
    for (auto& p : param)
      for (long& v : p) v = -1;
  }
  // Parameter i's number (its sub-parameter sub), or fallback when missing.
  long get(int i, long fallback = -1, int sub = 0) const {
    if (i >= count || sub >= subs[i] || param[i][sub] < 0) return fallback;
    return param[i][sub];
  }
  bool no_params() const { return count == 1 && subs[0] == 1 && param[0][0] < 0; }
};

// Parameter value 1 + bits; 0, 1 and missing all mean no modifier.
int modifiers(long value) {
  return value > 1 ? int((value - 1) & (kShift | kAlt | kCtrl)) : 0;
}

// The keys of CSI n ~ (and rxvt's CSI n ^ and CSI n @).
Token tilde_token(long code, size_t length, int mods) {
  switch (code) {
    case 1:
    case 7:
      return sym_token(Sym::Home, length, mods);
    case 2:
      return sym_token(Sym::Ins, length, mods);
    case 3:
      return sym_token(Sym::Del, length, mods);
    case 4:
    case 8:
      return sym_token(Sym::End, length, mods);
    case 5:
      return sym_token(Sym::PgUp, length, mods);
    case 6:
      return sym_token(Sym::PgDn, length, mods);
    default:
      break;
  }
  if (code >= 11 && code <= 15) return function_token(int(code - 10), length, mods);
  if (code >= 17 && code <= 21) return function_token(int(code - 11), length, mods);
  if (code == 23 || code == 24) return function_token(int(code - 12), length, mods);
  return dropped(length);
}

// A key reported by its code point (CSI u, modifyOtherKeys).
Token code_token(long cp, size_t length, int mods, InputCharset charset) {
  if (cp <= 0 || cp > 0x10FFFF) return dropped(length);
  if (cp < 0x20 || cp == 0x7F) return control_token(int(cp), length, mods);
  // Outside UTF-8 and Latin-1 a code point names no byte of the code page.
  if (cp >= 0x80 && (charset == InputCharset::CodePage || charset == InputCharset::Ascii))
    return dropped(length);
  return char_token(cp, length, mods);
}

Token Reader::read(size_t at, bool meta) const {
  uint8_t c = b[at];
  if (c == kEsc) return escape(at, meta);
  if (c < 0x20 || c == 0x7F) return control_token(c, 1, 0);
  if (c < 0x80) return char_token(c, 1);
  if (c < 0xA0 && charset != InputCharset::CodePage) {
    // 8-bit controls, where a byte from 0x80 to 0x9F cannot be a character
    // (in a code page it is one).
    switch (c) {
      case 0x9B:
        return csi(at, at + 1);
      case 0x8F:
        return ss3(at, at + 1);
      case 0x90:  // DCS
      case 0x98:  // SOS
      case 0x9D:  // OSC
      case 0x9E:  // PM
      case 0x9F:  // APC
        return string(at, at + 1, true);
      default:
        return dropped(1);
    }
  }
  switch (charset) {
    case InputCharset::Utf8:
      return utf8(at);
    case InputCharset::Latin1:
      return char_token(c, 1);
    case InputCharset::CodePage: {
      Token t = char_token(c, 1);
      t.page_byte = true;
      return t;
    }
    case InputCharset::Ascii:
      break;
  }
  return dropped(1);
}

// Esc: alone, the start of a sequence, or Alt with the key after it. meta is
// false for the Esc after an Esc, which only starts sequences.
Token Reader::escape(size_t at, bool meta) const {
  if (at + 1 >= n) return force ? sym_token(Sym::Escape, 1) : partial(Skip::Csi);
  uint8_t c = b[at + 1];
  bool introducer = c == '[' || c == 'O' || c == ']' || c == 'P';
  // Esc and an introducer alone after the wait: Alt with that key.
  if (introducer && at + 2 >= n && force) return char_token(c, 2, kAlt);
  switch (c) {
    case '[':
      return csi(at, at + 2);
    case 'O':
      return ss3(at, at + 2);
    case ']':
      return string(at, at + 2, false);
    case 'P':
      // A device control string opens with parameter or intermediate bytes;
      // anything else after Esc P is Alt-P (as Caps Lock sends it).
      if (at + 2 >= n) {
        Token t = partial(Skip::String);
        t.may_begin = true;
        return t;
      }
      if (b[at + 2] >= 0x20 && b[at + 2] <= 0x3F) return string(at, at + 2, false);
      return char_token('P', 2, kAlt);
    default:
      break;
  }
  if (!meta) return sym_token(Sym::Escape, 1);
  Token t = read(at + 1, false);
  if (t.kind == Token::Partial) return t;
  t.length += 1;
  t.mods |= kAlt;
  return t;
}

Token Reader::csi(size_t start, size_t at) const {
  Csi s;
  size_t i = at;
  if (i < n && b[i] >= 0x3C && b[i] <= 0x3F) s.marker = b[i++];
  for (;; ++i) {
    if (i - start >= kMaxSequence) {
      return skipped(Skip::Csi, i - start);
    }
    if (i >= n) {
      // rxvt ends its shifted keys with $ (CSI 3 $ is Shift-Del), which the
      // general form takes for an intermediate; told apart only here.
      if (force && s.intermediates == 1 && s.intermediate == '$' && !s.marker && !s.broken &&
          s.count == 1)
        return tilde_token(s.get(0), n - start, kShift);
      return unfinished(start);
    }
    uint8_t c = b[i];
    if (c >= '0' && c <= '9') {
      if (s.intermediates) s.broken = true;
      long& v = s.param[s.count - 1][s.subs[s.count - 1] - 1];
      if (v < 0) v = 0;
      v = v * 10 + (c - '0');
      if (v > 10000000) {
        s.broken = true;  // no key has a number this big
        v = 0;
      }
    } else if (c == ':') {
      if (s.intermediates || s.subs[s.count - 1] == kMaxSubParams)
        s.broken = true;
      else
        ++s.subs[s.count - 1];
    } else if (c == ';') {
      if (s.intermediates || s.count == kMaxParams)
        s.broken = true;
      else
        s.subs[s.count++] = 1;
    } else if (c >= 0x3C && c <= 0x3F) {
      s.broken = true;
    } else if (c >= 0x20 && c <= 0x2F) {
      if (s.intermediates++ == 0) s.intermediate = c;
    } else if (c >= 0x40 && c <= 0x7E) {
      s.final = c;
      break;
    } else {
      // A byte that no sequence holds: the sequence so far is dropped, and
      // the byte is read on its own (a key typed after Alt-[, say).
      if (s.intermediates == 1 && s.intermediate == '$' && !s.marker && !s.broken && s.count == 1)
        return tilde_token(s.get(0), i - start, kShift);
      return dropped(i - start);
    }
  }
  size_t length = i + 1 - start;
  bool plain = !s.marker && !s.intermediates && !s.broken;
  if (plain && s.final == 'M' && s.no_params()) {
    // A mouse report in the old form: three more bytes of any value.
    if (n - (i + 1) < 3) return unfinished(start);
    return dropped(length + 3);
  }
  if (plain && s.final == '[' && s.no_params()) {
    // The Linux console's F1 to F5: CSI [ A to CSI [ E.
    if (i + 1 >= n) return unfinished(start);
    uint8_t f = b[i + 1];
    if (f >= 'A' && f <= 'E') return function_token(f - 'A' + 1, length + 1, 0);
    return dropped(length);
  }
  if (!plain) return dropped(length);
  // CSI code ; modifiers:event final: event 3 is a key's release, which the
  // PC keyboard does not report.
  if (s.get(1, 1, 1) == 3) return dropped(length);
  int mods = modifiers(s.get(1));
  // The cursor and function keys: CSI 1 ; modifiers final, or the final alone.
  bool cursor_form = s.get(0, 1) == 1 && s.count <= 2;
  switch (s.final) {
    case '~':
      if (s.get(0) == 27) return code_token(s.get(2), length, mods, charset);
      return tilde_token(s.get(0), length, mods);
    case '^':
      return tilde_token(s.get(0), length, kCtrl);
    case '@':
      return tilde_token(s.get(0), length, kCtrl | kShift);
    case 'u':
      return code_token(s.get(0), length, mods, charset);
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F':
    case 'Z':
      if (!cursor_form) return dropped(length);
      return sym_token(s.final == 'A'   ? Sym::Up
                       : s.final == 'B' ? Sym::Down
                       : s.final == 'C' ? Sym::Right
                       : s.final == 'D' ? Sym::Left
                       : s.final == 'H' ? Sym::Home
                       : s.final == 'F' ? Sym::End
                                        : Sym::Tab,
                       length, s.final == 'Z' ? mods | kShift : mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // So is a cursor position report (CSI row ; column R) dropped.
      if (!cursor_form) return dropped(length);
      return function_token(s.final - 'P' + 1, length, mods);
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      // rxvt's Shift with the cursor keys.
      if (!s.no_params()) return dropped(length);
      return sym_token(s.final == 'a'   ? Sym::Up
                       : s.final == 'b' ? Sym::Down
                       : s.final == 'c' ? Sym::Right
                                        : Sym::Left,
                       length, kShift);
    default:
      return dropped(length);
  }
}

// SS3 (Esc O): the keypad in transmit mode, the cursor keys in application
// mode, F1 to F4; a modifier may stand before the final byte.
Token Reader::ss3(size_t start, size_t at) const {
  long mod = -1;
  size_t i = at;
  for (;; ++i) {
    if (i - start >= 16) {
      return skipped(Skip::Csi, i - start);
    }
    if (i >= n) return unfinished(start);
    uint8_t c = b[i];
    if (c >= '0' && c <= '9') {
      if (mod < 0) mod = 0;
      if (mod < 1000) mod = mod * 10 + (c - '0');
    } else if (c == ';') {
      mod = -1;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      return dropped(i - start);
    }
  }
  size_t length = i + 1 - start;
  int mods = modifiers(mod);
  uint8_t f = b[i];
  if (f >= 'p' && f <= 'y') return sym_token(Sym(int(Sym::Kp0) + (f - 'p')), length, mods);
  switch (f) {
    case 'A':
      return sym_token(Sym::Up, length, mods);
    case 'B':
      return sym_token(Sym::Down, length, mods);
    case 'C':
      return sym_token(Sym::Right, length, mods);
    case 'D':
      return sym_token(Sym::Left, length, mods);
    case 'H':
      return sym_token(Sym::Home, length, mods);
    case 'F':
      return sym_token(Sym::End, length, mods);
    case 'M':
      return sym_token(Sym::KpEnter, length, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_token(f - 'P' + 1, length, mods);
    case 'X':
      return sym_token(Sym::KpEquals, length, mods);
    case 'j':
      return sym_token(Sym::KpMult, length, mods);
    case 'k':
      return sym_token(Sym::KpPlus, length, mods);
    case 'l':
      return sym_token(Sym::KpComma, length, mods);
    case 'm':
      return sym_token(Sym::KpMinus, length, mods);
    case 'n':
      return sym_token(Sym::KpPeriod, length, mods);
    case 'o':
      return sym_token(Sym::KpDiv, length, mods);
    case 'a':
      return sym_token(Sym::Up, length, kCtrl);  // rxvt's Ctrl with the cursor keys
    case 'b':
      return sym_token(Sym::Down, length, kCtrl);
    case 'c':
      return sym_token(Sym::Right, length, kCtrl);
    case 'd':
      return sym_token(Sym::Left, length, kCtrl);
    default:
      return dropped(length);
  }
}

// A terminal string (OSC, DCS, and the 8-bit SOS, PM, APC): an answer, never
// a key. It ends with ST (Esc \, or 0x9C after an 8-bit start) or BEL, as
// terminals end their answers with either; an Esc with anything else
// cancels it.
Token Reader::string(size_t start, size_t at, bool eight_bit) const {
  size_t end = n;  // where the bytes known to be inside the string end
  for (size_t i = at; i < n; ++i) {
    uint8_t c = b[i];
    if (c == 0x07 || (eight_bit && c == 0x9C)) return dropped(i + 1 - start);
    if (c == kEsc) {
      if (i + 1 < n) return dropped(b[i + 1] == '\\' ? i + 2 - start : i - start);
      end = i;  // Esc \ may still come
      break;
    }
  }
  // After the wait the string is over, a last Esc with it.
  if (force) return dropped(n - start);
  return partial(eight_bit ? Skip::String8 : Skip::String, n - end);
}

// A UTF-8 character; an ill-formed one is dropped as far as it goes.
Token Reader::utf8(size_t at) const {
  uint8_t c = b[at];
  int more;
  long cp;
  uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return dropped(1);
  }
  for (int k = 1; k <= more; ++k) {
    if (at + size_t(k) >= n) return unfinished(at, Skip::None);
    uint8_t d = b[at + size_t(k)];
    if (d < lo || d > hi) return dropped(size_t(k));
    lo = 0x80;
    hi = 0xBF;
    cp = cp << 6 | (d & 0x3F);
  }
  return char_token(cp, size_t(more) + 1);
}

// PC scan codes of the letters, a to z.
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Scan codes of the movement and editing keys: plain, with Ctrl, with Alt.
struct NavScan {
  Sym sym;
  uint8_t plain, ctrl, alt;
};
constexpr NavScan kNavKeys[] = {
    {Sym::Home, 0x47, 0x77, 0x97}, {Sym::Up, 0x48, 0x8D, 0x98},       {Sym::PgUp, 0x49, 0x84, 0x99},
    {Sym::Left, 0x4B, 0x73, 0x9B}, {Sym::Right, 0x4D, 0x74, 0x9D},    {Sym::End, 0x4F, 0x75, 0x9F},
    {Sym::Down, 0x50, 0x91, 0xA0}, {Sym::PgDn, 0x51, 0x76, 0xA1},     {Sym::Ins, 0x52, 0x92, 0xA2},
    {Sym::Del, 0x53, 0x93, 0xA3},  {Sym::Kp8, 0x48, 0x8D, 0x98},      {Sym::Kp2, 0x50, 0x91, 0xA0},
    {Sym::Kp4, 0x4B, 0x73, 0x9B},  {Sym::Kp6, 0x4D, 0x74, 0x9D},      {Sym::Kp7, 0x47, 0x77, 0x97},
    {Sym::Kp1, 0x4F, 0x75, 0x9F},  {Sym::Kp9, 0x49, 0x84, 0x99},      {Sym::Kp3, 0x51, 0x76, 0xA1},
    {Sym::Kp0, 0x52, 0x92, 0xA2},  {Sym::KpPeriod, 0x53, 0x93, 0xA3},
};

constexpr uint8_t kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

std::optional<DecodedKey> key(uint8_t ch, uint8_t scan, bool shift = false) {
  return DecodedKey{platform::RawKey{ch, scan}, shift};
}

bool has(int modifiers, int bit) {
  return (modifiers & bit) != 0;
}

// Function keys F1 to F12, with their shifted, Ctrl and Alt scan codes.
std::optional<DecodedKey> function_key(int number, int mods) {
  if (number < 1 || number > 12) return std::nullopt;
  bool shift = has(mods, kShift);
  uint8_t scan;
  if (number <= 10) {
    uint8_t base = has(mods, kAlt) ? 0x68 : has(mods, kCtrl) ? 0x5E : shift ? 0x54 : 0x3B;
    scan = uint8_t(base + number - 1);
  } else {
    uint8_t base = has(mods, kAlt) ? 0x8B : has(mods, kCtrl) ? 0x89 : shift ? 0x87 : 0x85;
    scan = uint8_t(base + number - 11);
  }
  return key(0, scan, shift);
}

// The keypad's digits and point in transmit mode (ESC O p to ESC O y, ESC O n).
// Terminals send these with Num Lock on; with it off the keypad sends the
// cursor and editing keys' own sequences. So they type, as the PC's keypad
// does with Num Lock on.
struct KeypadText {
  Sym sym;
  uint8_t ch, scan;
};
constexpr KeypadText kKeypadText[] = {
    {Sym::Kp0, '0', 0x52}, {Sym::Kp1, '1', 0x4F}, {Sym::Kp2, '2', 0x50},      {Sym::Kp3, '3', 0x51},
    {Sym::Kp4, '4', 0x4B}, {Sym::Kp5, '5', 0x4C}, {Sym::Kp6, '6', 0x4D},      {Sym::Kp7, '7', 0x47},
    {Sym::Kp8, '8', 0x48}, {Sym::Kp9, '9', 0x49}, {Sym::KpPeriod, '.', 0x53},
};

std::optional<DecodedKey> sym_key(Sym sym, int mods) {
  bool shift = has(mods, kShift);
  bool ctrl = has(mods, kCtrl);
  bool alt = has(mods, kAlt);
  if (!ctrl && !alt) {
    for (const KeypadText& kp : kKeypadText) {
      if (kp.sym == sym) return key(kp.ch, kp.scan);
    }
  }
  for (const NavScan& nav : kNavKeys) {
    if (nav.sym == sym) return key(0, alt ? nav.alt : ctrl ? nav.ctrl : nav.plain, shift);
  }
  switch (sym) {
    case Sym::Backspace:
      // The PC's Backspace delivers 8 and Ctrl-Backspace 127, whichever of the
      // two a terminal sends for its Backspace key.
      if (alt) return key(0, 0x0E, shift);
      if (ctrl) return key(0x7F, 0x0E);
      return key(0x08, 0x0E, shift);
    case Sym::Tab:
      if (alt) return key(0, 0xA5, shift);
      if (ctrl) return key(0, 0x94, shift);
      if (shift) return key(0, 0x0F, true);
      return key(0x09, 0x0F);
    case Sym::Enter:
    case Sym::KpEnter:
      if (alt) return key(0, 0xA6, shift);
      return key(ctrl ? 0x0A : 0x0D, 0x1C);
    case Sym::Escape:
      if (alt) return key(0, 0x01, shift);
      return key(0x1B, 0x01);
    case Sym::KpPlus:
      return key('+', 0x4E);
    case Sym::KpMinus:
      return key('-', 0x4A);
    case Sym::KpMult:
      return key('*', 0x37);
    case Sym::KpDiv:
      return key('/', 0x35);
    case Sym::KpEquals:
      return key('=', 0x0D);
    case Sym::KpComma:
      return key(',', 0x33);
    default:
      return std::nullopt;
  }
}

// The keypad in the progressive key protocol, which reports its keys (Enter
// and, without Num Lock, the movement keys) by private code points: the
// same keys as the main block's.
constexpr long kKeypadFirst = 57399, kKeypadLast = 57427;

std::optional<DecodedKey> character_key(long cp, bool page_byte, int mods);

std::optional<DecodedKey> keypad_key(long cp, int mods) {
  static constexpr char kText[] = "0123456789./*-+";
  static constexpr Sym kMoves[] = {
      Sym::Left, Sym::Right, Sym::Up,  Sym::Down, Sym::PgUp,
      Sym::PgDn, Sym::Home,  Sym::End, Sym::Ins,  Sym::Del,
  };
  long i = cp - kKeypadFirst;
  if (i < 15) return character_key(kText[i], false, mods);
  if (i == 15) return sym_key(Sym::KpEnter, mods);
  if (i == 16) return character_key('=', false, mods);
  if (i == 17) return character_key(',', false, mods);
  if (i < 28) return sym_key(kMoves[i - 18], mods);
  return std::nullopt;  // the keypad's middle key, which nothing binds
}

std::optional<DecodedKey> character_key(long cp, bool page_byte, int mods) {
  if (cp >= kKeypadFirst && cp <= kKeypadLast) return keypad_key(cp, mods);
  bool shift = has(mods, kShift);
  bool ctrl = has(mods, kCtrl);
  bool alt = has(mods, kAlt);
  bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  if (alt) {
    // Alt-letters deliver only the letter's scan code, with Shift where the
    // terminal reports it apart (CSI u, modifyOtherKeys), as the PC does. A
    // capital letter alone is no Shift: Caps Lock makes Alt-r arrive as Esc R.
    if (letter) return key(0, kLetterScan[(cp | 0x20) - 'a'], shift);
    if (cp >= '1' && cp <= '9') return key(0, uint8_t(0x78 + cp - '1'), shift);
    if (cp == '0') return key(0, 0x81, shift);
    if (cp == '-') return key(0, 0x82, shift);
    if (cp == '=') return key(0, 0x83, shift);
    return std::nullopt;
  }
  if (ctrl) {
    if (letter) {
      // Shift stays with the key: Ctrl-H delivers 8, which reads as
      // Backspace, with Shift as Shift-Backspace.
      int k = int((cp | 0x20) - 'a');
      return key(uint8_t(k + 1), kLetterScan[k], shift || (cp >= 'A' && cp <= 'Z'));
    }
    switch (cp) {
      case '[':
        return key(0x1B, 0x1A);
      case '\\':
        return key(0x1C, 0x2B);
      case ']':
        return key(0x1D, 0x1B);
      case '^':
      case '6':
        return key(0x1E, 0x07);
      case '_':
      case '-':
        return key(0x1F, 0x0C);
      case ' ':
        return key(0x20, 0x39);
      default:
        return std::nullopt;
    }
  }
  if (cp < 0x7F) {
    uint8_t ch = uint8_t(cp);
    if (shift && cp >= 'a' && cp <= 'z') ch = uint8_t(cp - 0x20);
    uint8_t scan = 0;
    if (letter)
      scan = kLetterScan[(ch | 0x20) - 'a'];
    else if (cp >= '0' && cp <= '9')
      scan = kDigitScan[cp - '0'];
    else if (cp == ' ')
      scan = 0x39;
    return key(ch, scan);
  }
  if (page_byte) return key(uint8_t(cp), 0);
  if (auto b = cp437_byte(char32_t(cp))) return key(*b, 0);
  return std::nullopt;
}

std::optional<DecodedKey> pc_key(const Token& t) {
  switch (t.kind) {
    case Token::Char: {
      std::optional<DecodedKey> k = character_key(t.cp, t.page_byte, t.mods);
      if (k) {
        k->alt_apart = has(t.mods, kAlt);
        if (t.mods == 0 && !t.page_byte && t.cp >= 0xE1 && t.cp <= 0xFA)
          k->eighth_bit_letter = char('A' + (t.cp - 0xE1));
      }
      return k;
    }
    case Token::Key:
      return sym_key(t.sym, t.mods);
    case Token::Function:
      return function_key(t.number, t.mods);
    default:
      return std::nullopt;
  }
}

}  // namespace

uint8_t letter_scan_code(char letter) {
  return kLetterScan[(letter | 0x20) - 'a'];
}

KeyDecoder::KeyDecoder(InputCharset charset, size_t capacity)
    : charset_(charset), capacity_(std::clamp(capacity, kMinCapacity, kCapacity)) {}

void KeyDecoder::push(const uint8_t* bytes, size_t count) {
  if (count > room()) count = room();
  if (count == 0) return;
  std::memcpy(bytes_ + length_, bytes, count);
  length_ += count;
}

void KeyDecoder::drop(size_t count) {
  if (count > length_) count = length_;
  std::memmove(bytes_, bytes_ + count, length_ - count);
  length_ -= count;
}

// Skips the rest of an overlong sequence; whether the skipping is over.
bool KeyDecoder::skip(bool force) {
  size_t i = 0;
  bool over = false;
  while (i < length_ && !over) {
    uint8_t c = bytes_[i];
    if (skip_ == Skip::Csi) {
      if (c >= 0x20 && c <= 0x3F) {
        ++i;  // parameter and intermediate bytes
      } else {
        if (c >= 0x40 && c <= 0x7E) ++i;  // the final byte; any other byte is read as it is
        over = true;
      }
    } else if (c == 0x07 || (c == 0x9C && skip_ == Skip::String8)) {
      ++i;
      over = true;
    } else if (c == kEsc) {
      if (i + 1 >= length_) {
        if (force) ++i;  // no Esc \ came: the Esc ends the string too
        break;
      }
      if (bytes_[i + 1] == '\\') i += 2;
      over = true;
    } else {
      ++i;
    }
  }
  drop(i);
  // After the wait the sequence counts as ended, so a key typed after it is
  // never lost.
  if (over || force) skip_ = Skip::None;
  return skip_ == Skip::None;
}

KeyDecoder::Result KeyDecoder::next(DecodedKey& out, bool force) {
  for (;;) {
    if (skip_ != Skip::None && !skip(force)) {
      partial_is_key_ = false;
      return Result::Partial;
    }
    if (length_ == 0) return Result::Empty;
    Token t = Reader{bytes_, length_, charset_, force}.read(0, true);
    if (t.kind == Token::Partial) {
      if (room() > 0) {
        // What the bytes would be once their wait is over decides how long
        // that wait is.
        Token given_up = Reader{bytes_, length_, charset_, true}.read(0, true);
        partial_is_key_ = !t.may_begin && pc_key(given_up).has_value();
        return Result::Partial;
      }
      // A sequence as long as the buffer: the rest of it is skipped as it
      // comes, however long it is.
      skip_ = t.skip;
      drop(length_ - t.keep);
      continue;
    }
    if (t.kind == Token::Skip) {
      skip_ = t.skip;
      drop(t.length);
      continue;
    }
    std::optional<DecodedKey> decoded = pc_key(t);
    drop(t.length);
    if (decoded) {
      out = *decoded;
      return Result::Key;
    }
  }
}

}  // namespace brimo::terminal
