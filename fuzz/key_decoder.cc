// Any bytes from the terminal, in any character set, with any buffer size,
// read as the terminal reads them (KeyInput: reads of any size up to the
// room there is, pauses between them, the waits given up where the terminal
// gives them up): the key decoder never reads outside its buffer or hangs,
// every key it gives is a PC key code, and without pauses the keys do not
// depend on where the reads were cut. A control sequence or terminal string
// of the general form, of any length, cut anywhere and paused inside for
// less than its wait or never ended, gives at most one key and never its
// bytes as text.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/key_code.hh"
#include "terminal/key_input.hh"
#include "testing/terminal/timed_key_input.hh"

namespace {

using brimo::KeyCode;
using brimo::terminal::InputCharset;
using brimo::terminal::KeyDecoder;
using brimo::terminal::KeyInput;
using std::chrono::milliseconds;

void check(bool ok) {
  if (!ok) std::abort();
}

// Read sizes and pauses, drawn from the input's own bytes.
struct Draws {
  uint32_t state;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

struct Reading {
  InputCharset charset;
  size_t capacity;
  bool multiplexed;
  uint32_t seed;
  // Pauses: none, or at most this long (and below the Esc wait after an Esc).
  int max_pause_ms;
};

// The keys of the bytes, read in cuts of random size, with a random pause
// before each read, and the last ones after the longest wait. A pause of
// `final_pause_ms` comes before `tail`.
std::vector<KeyCode> type(const Reading& r, const std::string& bytes, const std::string& tail = {},
                          int final_pause_ms = 0) {
  KeyInput input(r.charset, r.multiplexed, r.capacity);
  Draws draws{r.seed | 1};
  std::vector<KeyCode> codes;
  brimo::testing::TimedKeyInput timed(input, [&](const brimo::terminal::InputKey& k) {
    const KeyCode code = brimo::make_key_code(k.key.raw.ch, k.key.raw.scan, k.key.shift);
    check(code != 0x0000 && code != 0x0100 && code != 0x0200 && code != 0xFFFF);
    // Only a character may be an Alt key, and only where Alt may set its eighth bit.
    check(k.alt_scan == 0 || (r.multiplexed && k.key.raw.ch >= 0x80));
    codes.push_back(code);
  });
  auto feed = [&](const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
      size_t n = draws.next() % 4 == 0 ? input.room() : 1 + draws.next() % 16;
      n = std::min({n, input.room(), text.size() - at});
      check(n > 0);  // the buffer always makes room
      timed.read(reinterpret_cast<const uint8_t*>(text.data() + at), n);
      at += n;
      if (r.max_pause_ms > 0 && at < text.size()) {
        const int most = text[at - 1] == '\x1b' ? KeyDecoder::kEscapeWaitMs - 1 : r.max_pause_ms;
        timed.pause(milliseconds(draws.next() % uint32_t(most + 1)));
      }
    }
  };
  feed(bytes);
  if (!tail.empty()) {
    timed.pause(milliseconds(final_pause_ms));
    feed(tail);
  }
  timed.pause(milliseconds(10 * KeyDecoder::kSequenceWaitMs));
  check(!input.deadline() && input.room() == r.capacity);
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static constexpr InputCharset kCharsets[] = {InputCharset::Utf8, InputCharset::CodePage,
                                               InputCharset::Latin1, InputCharset::Ascii};
  Reading r{};
  r.charset = kCharsets[data[0] & 3];
  r.multiplexed = (data[0] & 4) != 0;
  r.capacity =
      (data[0] & 8) ? KeyDecoder::kCapacity : KeyDecoder::kMinCapacity + size_t(data[0] >> 4) * 15;
  r.seed = uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
  const std::string bytes(reinterpret_cast<const char*>(data + 4), size - 4);

  // Without pauses, the same keys however the reads are cut.
  const std::vector<KeyCode> once = type(r, bytes);
  r.seed = ~r.seed;
  check(type(r, bytes) == once);
  // With pauses anything may come of the bytes; nothing breaks.
  r.max_pause_ms = KeyDecoder::kSequenceWaitMs * 2;
  type(r, bytes);

  // The bytes as a control sequence's parameters and intermediates, and as
  // a terminal string, in the 7-bit and the 8-bit form; between two
  // letters, at most one key comes of them, however they arrive: in pieces
  // paused for less than their wait, or never ended and given up.
  // (Not $: rxvt ends its shifted keys with it, Esc [ 3 $ for Shift-Del, so
  // there a sequence may end after $ and waits only as long as Esc.)
  std::string params;
  for (char c : bytes) {
    const char p = char(0x20 + uint8_t(c) % 0x20);
    params += p == '$' ? '#' : p;
  }
  const char final = char(0x40 + uint8_t(data[size - 1]) % 0x3F);
  std::string text;
  for (char c : bytes) {
    if (c != 0x07 && c != 0x1B && c != '\x9c') text += c;
  }
  struct Form {
    std::string open, body, close;
    bool string;
  };
  std::vector<Form> forms = {{"\x1b[", params, std::string(1, final), false},
                             {"\x1b]", text, "\x07", true},
                             {"\x1bP1", text, "\x1b\\", true}};
  if (r.charset != InputCharset::CodePage) {
    forms.push_back({"\x9b", params, std::string(1, final), false});
    forms.push_back({"\x9d", text, "\x9c", true});
  }
  r.max_pause_ms = KeyDecoder::kSequenceWaitMs - 1;
  for (const Form& f : forms) {
    // An old-form mouse report (Esc [ M) takes three bytes of any value.
    if (!f.string && (f.body + f.close).starts_with("M")) continue;
    for (bool ended : {true, false}) {
      const std::vector<KeyCode> got =
          ended ? type(r, "a" + f.open + f.body + f.close + "z")
                : type(r, "a" + f.open + f.body, "z", KeyDecoder::kSequenceWaitMs);
      check(got.size() >= 2 && got.size() <= (f.string ? 2u : 3u));
      check(got.front() == 'a' && got.back() == 'z');
    }
  }
  return 0;
}
