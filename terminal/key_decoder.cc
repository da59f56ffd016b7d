#include "terminal/key_decoder.hh"

#include <termkey.h>

#include <algorithm>
#include <optional>

#include "terminal/cp437.hh"

namespace brimo::terminal {

namespace {

// PC scan codes of the letters, a to z.
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Scan codes of the movement and editing keys: plain, with Ctrl, with Alt.
struct NavScan {
  TermKeySym sym;
  uint8_t plain, ctrl, alt;
};
constexpr NavScan kNavKeys[] = {
    {TERMKEY_SYM_HOME, 0x47, 0x77, 0x97},   {TERMKEY_SYM_FIND, 0x47, 0x77, 0x97},
    {TERMKEY_SYM_UP, 0x48, 0x8D, 0x98},     {TERMKEY_SYM_PAGEUP, 0x49, 0x84, 0x99},
    {TERMKEY_SYM_LEFT, 0x4B, 0x73, 0x9B},   {TERMKEY_SYM_RIGHT, 0x4D, 0x74, 0x9D},
    {TERMKEY_SYM_END, 0x4F, 0x75, 0x9F},    {TERMKEY_SYM_SELECT, 0x4F, 0x75, 0x9F},
    {TERMKEY_SYM_DOWN, 0x50, 0x91, 0xA0},   {TERMKEY_SYM_PAGEDOWN, 0x51, 0x76, 0xA1},
    {TERMKEY_SYM_INSERT, 0x52, 0x92, 0xA2}, {TERMKEY_SYM_DELETE, 0x53, 0x93, 0xA3},
    {TERMKEY_SYM_KP8, 0x48, 0x8D, 0x98},    {TERMKEY_SYM_KP2, 0x50, 0x91, 0xA0},
    {TERMKEY_SYM_KP4, 0x4B, 0x73, 0x9B},    {TERMKEY_SYM_KP6, 0x4D, 0x74, 0x9D},
    {TERMKEY_SYM_KP7, 0x47, 0x77, 0x97},    {TERMKEY_SYM_KP1, 0x4F, 0x75, 0x9F},
    {TERMKEY_SYM_KP9, 0x49, 0x84, 0x99},    {TERMKEY_SYM_KP3, 0x51, 0x76, 0xA1},
    {TERMKEY_SYM_KP0, 0x52, 0x92, 0xA2},    {TERMKEY_SYM_KPPERIOD, 0x53, 0x93, 0xA3},
};

constexpr uint8_t kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

std::optional<DecodedKey> key(uint8_t ch, uint8_t scan, bool shift = false) {
  return DecodedKey{platform::RawKey{ch, scan}, shift};
}

constexpr char32_t kByteCarrier = 0xF700;

bool has(int modifiers, int bit) {
  return (modifiers & bit) != 0;
}

// Function keys F1 to F12, with their shifted, Ctrl and Alt scan codes.
std::optional<DecodedKey> function_key(int number, int mods) {
  if (number < 1 || number > 12) return std::nullopt;
  bool shift = has(mods, TERMKEY_KEYMOD_SHIFT);
  uint8_t scan;
  if (number <= 10) {
    uint8_t base = has(mods, TERMKEY_KEYMOD_ALT)    ? 0x68
                   : has(mods, TERMKEY_KEYMOD_CTRL) ? 0x5E
                   : shift                          ? 0x54
                                                    : 0x3B;
    scan = uint8_t(base + number - 1);
  } else {
    uint8_t base = has(mods, TERMKEY_KEYMOD_ALT)    ? 0x8B
                   : has(mods, TERMKEY_KEYMOD_CTRL) ? 0x89
                   : shift                          ? 0x87
                                                    : 0x85;
    scan = uint8_t(base + number - 11);
  }
  return key(0, scan, shift);
}

// The keypad's digits and point in transmit mode (ESC O p to ESC O y, ESC O n).
// Terminals send these with Num Lock on; with it off the keypad sends the
// cursor and editing keys' own sequences. So they type, as the PC's keypad
// does with Num Lock on.
struct KeypadText {
  TermKeySym sym;
  uint8_t ch, scan;
};
constexpr KeypadText kKeypadText[] = {
    {TERMKEY_SYM_KP0, '0', 0x52}, {TERMKEY_SYM_KP1, '1', 0x4F},      {TERMKEY_SYM_KP2, '2', 0x50},
    {TERMKEY_SYM_KP3, '3', 0x51}, {TERMKEY_SYM_KP4, '4', 0x4B},      {TERMKEY_SYM_KP5, '5', 0x4C},
    {TERMKEY_SYM_KP6, '6', 0x4D}, {TERMKEY_SYM_KP7, '7', 0x47},      {TERMKEY_SYM_KP8, '8', 0x48},
    {TERMKEY_SYM_KP9, '9', 0x49}, {TERMKEY_SYM_KPPERIOD, '.', 0x53},
};

std::optional<DecodedKey> keysym_key(TermKeySym sym, int mods) {
  bool shift = has(mods, TERMKEY_KEYMOD_SHIFT);
  bool ctrl = has(mods, TERMKEY_KEYMOD_CTRL);
  bool alt = has(mods, TERMKEY_KEYMOD_ALT);
  if (!ctrl && !alt) {
    for (const KeypadText& kp : kKeypadText) {
      if (kp.sym == sym) return key(kp.ch, kp.scan);
    }
  }
  for (const NavScan& nav : kNavKeys) {
    if (nav.sym == sym) return key(0, alt ? nav.alt : ctrl ? nav.ctrl : nav.plain, shift);
  }
  switch (sym) {
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL:
      // The PC's Backspace delivers 8 and Ctrl-Backspace 127, whichever of the
      // two a terminal sends for its Backspace key.
      if (alt) return key(0, 0x0E, shift);
      if (ctrl) return key(0x7F, 0x0E);
      return key(0x08, 0x0E, shift);
    case TERMKEY_SYM_TAB:
      if (alt) return key(0, 0xA5, shift);
      if (ctrl) return key(0, 0x94, shift);
      if (shift) return key(0, 0x0F, true);
      return key(0x09, 0x0F);
    case TERMKEY_SYM_ENTER:
    case TERMKEY_SYM_KPENTER:
      if (alt) return key(0, 0xA6, shift);
      return key(ctrl ? 0x0A : 0x0D, 0x1C);
    case TERMKEY_SYM_ESCAPE:
      if (alt) return key(0, 0x01, shift);
      return key(0x1B, 0x01);
    case TERMKEY_SYM_SPACE:
      if (alt) return std::nullopt;
      return key(0x20, 0x39);
    case TERMKEY_SYM_KPPLUS:
      return key('+', 0x4E);
    case TERMKEY_SYM_KPMINUS:
      return key('-', 0x4A);
    case TERMKEY_SYM_KPMULT:
      return key('*', 0x37);
    case TERMKEY_SYM_KPDIV:
      return key('/', 0x35);
    case TERMKEY_SYM_KPEQUALS:
      return key('=', 0x0D);
    case TERMKEY_SYM_KPCOMMA:
      return key(',', 0x33);
    default:
      return std::nullopt;
  }
}

// The keypad in the progressive key protocol, which reports its keys (Enter
// and, without Num Lock, the movement keys) by private code points: the
// same keys as the main block's.
constexpr long kKeypadFirst = 57399, kKeypadLast = 57427;

std::optional<DecodedKey> character_key(long cp, int mods, InputCharset charset);

std::optional<DecodedKey> keypad_key(long cp, int mods) {
  static constexpr char kText[] = "0123456789./*-+";
  static constexpr TermKeySym kMoves[] = {
      TERMKEY_SYM_LEFT,   TERMKEY_SYM_RIGHT,    TERMKEY_SYM_UP,   TERMKEY_SYM_DOWN,
      TERMKEY_SYM_PAGEUP, TERMKEY_SYM_PAGEDOWN, TERMKEY_SYM_HOME, TERMKEY_SYM_END,
      TERMKEY_SYM_INSERT, TERMKEY_SYM_DELETE,
  };
  long i = cp - kKeypadFirst;
  if (i < 15) return character_key(kText[i], mods, InputCharset::Ascii);
  if (i == 15) return keysym_key(TERMKEY_SYM_KPENTER, mods);
  if (i == 16) return character_key('=', mods, InputCharset::Ascii);
  if (i == 17) return character_key(',', mods, InputCharset::Ascii);
  if (i < 28) return keysym_key(kMoves[i - 18], mods);
  return std::nullopt;  // the keypad's middle key, which nothing binds
}

std::optional<DecodedKey> character_key(long cp, int mods, InputCharset charset) {
  if (cp >= kKeypadFirst && cp <= kKeypadLast) return keypad_key(cp, mods);
  bool shift = has(mods, TERMKEY_KEYMOD_SHIFT);
  bool ctrl = has(mods, TERMKEY_KEYMOD_CTRL);
  bool alt = has(mods, TERMKEY_KEYMOD_ALT);
  bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  if (alt) {
    // Alt-letters deliver only the letter's scan code; Shift stays readable.
    if (letter) {
      bool upper = cp <= 'Z';
      return key(0, kLetterScan[(upper ? cp - 'A' : cp - 'a')], shift || upper);
    }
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
      case 13:
        return key(0x0A, 0x1C);  // CSI u reports Ctrl-Enter so
      case 8:
      case 127:
        return key(0x7F, 0x0E);
      default:
        return std::nullopt;
    }
  }
  if (cp < 0x20) {
    // What termkey leaves as a C0 character: Enter's and Backspace's
    // codes in CSI u form, or raw bytes it does not name.
    if (cp == 13) return key(0x0D, 0x1C);
    if (cp == 8) return key(0x08, 0x0E, shift);
    if (cp == 9) return key(0x09, 0x0F);
    if (cp == 27) return key(0x1B, 0x01);
    return std::nullopt;
  }
  if (cp == 127) return key(0x08, 0x0E, shift);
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
  if (charset != InputCharset::Utf8) {
    if (cp < long(kByteCarrier) + 0x80 || cp > long(kByteCarrier) + 0xFF) return std::nullopt;
    cp -= kByteCarrier;
  }
  switch (charset) {
    case InputCharset::Utf8:
      if (auto b = cp437_byte(char32_t(cp))) return key(*b, 0);
      return std::nullopt;
    case InputCharset::CodePage:
      if (cp <= 0xFF) return key(uint8_t(cp), 0);
      return std::nullopt;
    case InputCharset::Latin1:
      if (cp <= 0xFF) {
        if (auto b = cp437_byte(char32_t(cp))) return key(*b, 0);
      }
      return std::nullopt;
    case InputCharset::Ascii:
      break;
  }
  return std::nullopt;
}

}  // namespace

KeyDecoder::KeyDecoder(const char* term, InputCharset charset) : charset_(charset) {
  // Always UTF-8 inside: bytes of other character sets are handed on as
  // private code points, so termkey never takes them for C1 controls.
  tk_ = termkey_new_abstract(term ? term : "xterm", TERMKEY_FLAG_UTF8);
  if (!tk_) tk_ = termkey_new_abstract("xterm", TERMKEY_FLAG_UTF8);
  termkey_set_waittime(tk_, kEscapeWaitMs);
  termkey_set_canonflags(tk_, 0);
}

KeyDecoder::~KeyDecoder() {
  termkey_destroy(tk_);
}

size_t KeyDecoder::room() const {
  size_t free = termkey_get_buffer_remaining(tk_);
  return charset_ == InputCharset::Utf8 ? free : free / 3;
}

uint8_t KeyDecoder::follow_string(uint8_t b) {
  switch (string_) {
    case StringState::Outside:
      if (b == 0x1B) string_ = StringState::Escape;
      break;
    case StringState::Escape:
      string_ = b == ']'    ? StringState::Inside
                : b == 0x1B ? StringState::Escape
                            : StringState::Outside;
      break;
    case StringState::Inside:
      if (b == 0x07) {
        string_ = StringState::Outside;
        return 0x9C;  // ST, one byte as BEL is
      }
      if (b == 0x1B) string_ = StringState::InsideEscape;
      break;
    case StringState::InsideEscape:
      string_ = b == '\\' ? StringState::Outside : StringState::Inside;
      break;
  }
  return b;
}

void KeyDecoder::push(const uint8_t* bytes, size_t count) {
  if (charset_ == InputCharset::Utf8) {
    uint8_t chunk[64];
    while (count > 0) {
      size_t n = std::min(count, sizeof chunk);
      for (size_t i = 0; i < n; ++i) chunk[i] = follow_string(bytes[i]);
      termkey_push_bytes(tk_, reinterpret_cast<const char*>(chunk), n);
      bytes += n;
      count -= n;
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] < 0x80) {
      const char b = char(follow_string(bytes[i]));
      termkey_push_bytes(tk_, &b, 1);
    } else {
      // U+F780 to U+F7FF, private code points, carry the bytes 0x80 to 0xFF.
      char32_t cp = kByteCarrier + bytes[i];
      const char utf8[3] = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)),
                            char(0x80 | (cp & 0x3F))};
      termkey_push_bytes(tk_, utf8, 3);
    }
  }
}

KeyDecoder::Result KeyDecoder::next(DecodedKey& out, bool force) {
  for (;;) {
    TermKeyKey k;
    // Forced, waiting bytes are taken as keys: no string is open any more.
    if (force) string_ = StringState::Outside;
    TermKeyResult r = force ? termkey_getkey_force(tk_, &k) : termkey_getkey(tk_, &k);
    if (r == TERMKEY_RES_AGAIN) return Result::Partial;
    if (r != TERMKEY_RES_KEY) return Result::Empty;
    std::optional<DecodedKey> decoded;
    switch (k.type) {
      case TERMKEY_TYPE_UNICODE:
        decoded = character_key(k.code.codepoint, k.modifiers, charset_);
        break;
      case TERMKEY_TYPE_KEYSYM:
        decoded = keysym_key(k.code.sym, k.modifiers);
        break;
      case TERMKEY_TYPE_FUNCTION:
        decoded = function_key(k.code.number, k.modifiers);
        break;
      default:
        break;
    }
    if (decoded) {
      out = *decoded;
      return Result::Key;
    }
  }
}

}  // namespace brimo::terminal
