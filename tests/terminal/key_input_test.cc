// The keyboard between the terminal's reads and its keys, on a clock of the
// test's own: long strings and sequences, cut into reads as the terminal
// reads them (at most as much as the buffer has room for) and arriving with
// pauses between, type nothing; the waits for the rest of a sequence; the
// keys that may be Alt sent as a character's eighth bit.
#include "terminal/key_input.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_code.hh"
#include "testing/terminal/timed_key_input.hh"

namespace brimo::terminal {
namespace {

using Clock = KeyInput::Clock;
using std::chrono::milliseconds;

// Bytes that arrive after a pause.
struct Burst {
  int pause_ms;
  std::string bytes;
};

// The keys of the bursts, each cut into reads of at most `read` bytes, the
// keys taken after every read as the terminal's key wait takes them, and at
// the end after the longest wait.
std::vector<KeyCode> type(InputCharset charset, const std::vector<Burst>& bursts,
                          size_t read = KeyDecoder::kCapacity) {
  KeyInput input(charset);
  std::vector<KeyCode> codes;
  testing::TimedKeyInput timed(input, [&](const InputKey& k) {
    codes.push_back(make_key_code(k.key.raw.ch, k.key.raw.scan, k.key.shift));
  });
  for (const Burst& burst : bursts) {
    timed.pause(milliseconds(burst.pause_ms));
    size_t at = 0;
    while (at < burst.bytes.size()) {
      const size_t n = std::min({read, input.room(), burst.bytes.size() - at});
      EXPECT_GT(n, 0u) << "the buffer stays full";
      if (n == 0) return codes;
      timed.read(reinterpret_cast<const uint8_t*>(burst.bytes.data() + at), n);
      at += n;
    }
  }
  timed.pause(milliseconds(10000));
  EXPECT_EQ(input.deadline(), std::nullopt);
  return codes;
}

std::vector<KeyCode> type(const std::vector<Burst>& bursts, size_t read = KeyDecoder::kCapacity) {
  return type(InputCharset::Utf8, bursts, read);
}

std::string times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::vector<KeyCode> kAZ = {'a', 'z'};

TEST(KeyInput, StringsAndSequencesOfAnyLengthTypeNothing) {
  struct Case {
    const char* what;
    std::string inside;  // between "a" and "z"
  } cases[] = {
      {"OSC of 300 bytes, BEL", "\x1b]0;" + std::string(300, 'x') + "\x07"},
      {"OSC of 1000 bytes, ST", "\x1b]0;" + std::string(1000, 'x') + "\x1b\\"},
      {"DCS of 400 bytes", "\x1bP1$r" + std::string(400, 'y') + "\x1b\\"},
      // The 8-bit OSC, DCS, APC and CSI: 0x9D, 0x90, 0x9F, 0x9B (octal 235,
      // 220, 237, 233), ended by ST, 0x9C (234).
      {"8-bit OSC of 600 bytes", std::string("\2350;") + std::string(600, 'x') + "\234"},
      {"8-bit DCS of 600 bytes", std::string("\2201$r") + std::string(600, 'y') + "\234"},
      {"8-bit APC of 300 bytes", std::string("\237G") + std::string(300, 'q') + "\234"},
      {"CSI of 150 parameters", "\x1b[" + times(150, "1;") + "m"},
      {"8-bit CSI of 150 parameters", std::string("\233") + times(150, "1;") + "m"},
      {"SS3 of 300 parameters", "\x1bO" + times(150, "1;") + "A"},
      {"a string's ST split across the end of the buffer",
       "\x1b]" + std::string(KeyDecoder::kCapacity - 3, 'x') + "\x1b\\"},
  };
  for (const Case& c : cases) {
    std::string bytes = "a";
    bytes += c.inside;
    bytes += 'z';
    // At once, in the terminal's reads, in small reads, and byte by byte.
    for (size_t read : {KeyDecoder::kCapacity, size_t(100), size_t(7), size_t(1)})
      EXPECT_EQ(type({{0, bytes}}, read), kAZ) << c.what << ", reads of " << read;
    // With pauses inside, shorter than the wait for the rest of a sequence.
    std::vector<Burst> slow;
    for (size_t at = 0; at < bytes.size(); at += 40) slow.push_back({300, bytes.substr(at, 40)});
    EXPECT_EQ(type(slow), kAZ) << c.what << ", slowly";
  }
}

TEST(KeyInput, EightBitControlsAreDroppedWholeOutsideUtf8) {
  // In the C locale and in Latin-1 a byte from 0x80 to 0x9F is no character:
  // CSI (0x9B, in octal 233), OSC (235) and DCS (220) to ST (234).
  const struct {
    const char* bytes;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"a\2332$Pz", kAZ},
      {"a\2350;title\234z", kAZ},
      {"a\2201$r0m\234z", kAZ},
      {"a\2331;2A", {'a', key::shifted(key::Up)}},
  };
  for (InputCharset charset : {InputCharset::Ascii, InputCharset::Latin1}) {
    for (const auto& c : cases) EXPECT_EQ(type(charset, {{0, c.bytes}}), c.keys) << c.bytes;
  }
  // In a code page they are its characters: 0x9B is a character there.
  EXPECT_EQ(type(InputCharset::CodePage, {{0, "a\233z"}}), (std::vector<KeyCode>{'a', 0x9B, 'z'}));
}

TEST(KeyInput, TheRestOfABegunSequenceMayComeLate) {
  struct Case {
    const char* what;
    std::vector<Burst> bursts;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"Ctrl-Up split after its parameters",
       {{0, "a\x1b[1;"}, {80, "5A"}, {0, "z"}},
       {'a', 0x018D, 'z'}},
      {"Up split after its introducer", {{0, "a\x1b["}, {300, "A"}}, {'a', key::Up}},
      {"Del split", {{0, "\x1b[3"}, {500, "~"}}, {key::Del}},
      {"a mouse report split", {{0, "a\x1b[<0;10;5"}, {200, "M"}, {0, "z"}}, kAZ},
      {"an old mouse report split", {{0, "a\x1b[M"}, {200, " !"}, {200, "!z"}}, kAZ},
      {"an OSC split", {{0, "a\x1b]11;rgb:00"}, {400, "00/0000/0000\x1b"}, {400, "\\z"}}, kAZ},
      {"a DCS split", {{0, "a\x1bP"}, {100, "1$r"}, {300, "0m\x1b\\z"}}, kAZ},
      {"a character split", {{0, "a\xc3"}, {200, "\xa9z"}}, {'a', 0x0082, 'z'}},
      // A sequence that never ends is given up after its wait, and what comes
      // later is read anew.
      {"a CSI that never ends", {{0, "a\x1b[1;"}, {600, "z"}}, kAZ},
      {"an OSC that never ends", {{0, "a\x1b]0;title"}, {600, "z"}}, kAZ},
      {"a long OSC that never ends", {{0, "a\x1b]0;" + std::string(700, 'x')}, {600, "z"}}, kAZ},
      {"a long CSI that never ends", {{0, "a\x1b[" + times(100, "1;")}, {600, "z"}}, kAZ},
      {"a string's last Esc", {{0, "a\x1b]0;title\x1b"}, {600, "z"}}, kAZ},
      // What is a key once its wait is over waits no longer than Esc does.
      {"Esc, then a key", {{0, "\x1b"}, {60, "x"}}, {key::Esc, 'x'}},
      {"Esc with a key (Alt)", {{0, "\x1b"}, {20, "x"}}, {key::AltX}},
      {"Alt-P, then a key", {{0, "\x1bP"}, {60, "x"}}, {key::AltP, 'x'}},
  };
  for (const Case& c : cases) EXPECT_EQ(type(c.bursts), c.keys) << c.what;
}

TEST(KeyInput, WaitsAsLongAsTheBytesNeed) {
  KeyInput input(InputCharset::Utf8);
  const Clock::time_point start{};
  auto waits = [&](const char* bytes) {
    input.push(reinterpret_cast<const uint8_t*>(bytes), std::char_traits<char>::length(bytes),
               start);
    const bool key = input.take(start).has_value();
    const auto due = input.deadline();
    EXPECT_NE(key, due.has_value()) << bytes;
    while (input.take(start + milliseconds(10000))) {
    }
    return due ? int(std::chrono::duration_cast<milliseconds>(*due - start).count()) : -1;
  };
  EXPECT_EQ(waits("\x1b"), KeyDecoder::kEscapeWaitMs);
  EXPECT_EQ(waits("\x1bO"), KeyDecoder::kEscapeWaitMs);
  EXPECT_EQ(waits("\x1b[3$"), KeyDecoder::kEscapeWaitMs);  // rxvt's Shift-Del
  // Alt-P, or the start of a device control string.
  EXPECT_EQ(waits("\x1bP"), KeyDecoder::kSequenceWaitMs);
  EXPECT_EQ(waits("\x1b["), KeyDecoder::kSequenceWaitMs);
  EXPECT_EQ(waits("\x1b]0;x"), KeyDecoder::kSequenceWaitMs);
  EXPECT_EQ(waits("\x9b"
                  "1"),
            KeyDecoder::kSequenceWaitMs);
  EXPECT_EQ(waits("a"), -1);
}

// Under a multiplexer the program's request for Esc before Alt keys may not
// reach the terminal, and Alt-R may come as ò: the letters a to z with the
// eighth bit may be Alt keys, until an Alt key comes apart from its letter.
TEST(KeyInput, WhichCharactersMayBeAltKeys) {
  struct Case {
    const char* what;
    InputCharset charset;
    bool multiplexed;
    std::string bytes;
    std::vector<uint8_t> alt_scans;  // of each key
  } cases[] = {
      {"ò, ñ, ó (UTF-8)", InputCharset::Utf8, true, "\xc3\xb2\xc3\xb1\xc3\xb3", {0x13, 0x10, 0x1F}},
      {"ò (Latin-1)", InputCharset::Latin1, true, "\xf2", {0x13}},
      {"É, à, ü and letters", InputCharset::Utf8, true, "\xc3\x89\xc3\xa0\xc3\xbcr", {0, 0, 0, 0}},
      {"not under a multiplexer", InputCharset::Utf8, false, "\xc3\xb2", {0}},
      {"a code page's byte", InputCharset::CodePage, true, "\xf2", {0}},
      {"after Esc r", InputCharset::Utf8, true, "\xc3\xb2\x1br\xc3\xb2", {0x13, 0, 0}},
      {"after Alt in CSI u", InputCharset::Utf8, true, "\x1b[113;3u\xc3\xb2", {0, 0}},
      {"after Alt-Left, which xterm reports either way",
       InputCharset::Utf8,
       true,
       "\x1b[1;3D\xc3\xb2",
       {0, 0x13}},
  };
  for (const Case& c : cases) {
    KeyInput input(c.charset, c.multiplexed);
    input.push(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
               Clock::time_point{});
    std::vector<uint8_t> scans;
    while (auto k = input.take(Clock::time_point{} + milliseconds(1000)))
      scans.push_back(k->alt_scan);
    EXPECT_EQ(scans, c.alt_scans) << c.what;
  }
}

}  // namespace
}  // namespace brimo::terminal
