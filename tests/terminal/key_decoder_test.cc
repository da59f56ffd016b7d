// Terminal byte sequences, as xterm and tmux send them, to the PC key codes
// the program binds.
#include "terminal/key_decoder.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/key_code.hh"

namespace brimo::terminal {
namespace {

struct Case {
  const char* what;
  std::string bytes;
  KeyCode code;
};

// Decodes every key in the bytes, the last one forced out as after the Esc
// wait, and returns their codes as the console computes them.
std::vector<KeyCode> decode(const std::string& bytes, InputCharset charset = InputCharset::Utf8) {
  KeyDecoder decoder(charset);
  std::vector<KeyCode> codes;
  DecodedKey key;
  size_t at = 0;
  for (;;) {
    size_t n = std::min(decoder.room(), bytes.size() - at);
    decoder.push(reinterpret_cast<const uint8_t*>(bytes.data() + at), n);
    at += n;
    bool all_in = at == bytes.size();
    auto r = decoder.next(key);
    if (r == KeyDecoder::Result::Partial && all_in) r = decoder.next(key, true);
    if (r == KeyDecoder::Result::Key)
      codes.push_back(make_key_code(key.raw.ch, key.raw.scan, key.shift));
    else if (all_in)
      break;
  }
  return codes;
}

// The same with the bytes arriving one at a time, as over a slow line: no
// wait ends before the last byte is in.
std::vector<KeyCode> decode_bytewise(const std::string& bytes) {
  KeyDecoder decoder(InputCharset::Utf8);
  std::vector<KeyCode> codes;
  DecodedKey key;
  auto take = [&](bool force) {
    while (decoder.next(key, force) == KeyDecoder::Result::Key)
      codes.push_back(make_key_code(key.raw.ch, key.raw.scan, key.shift));
  };
  for (char c : bytes) {
    decoder.push(reinterpret_cast<const uint8_t*>(&c), 1);
    take(false);
  }
  take(true);
  return codes;
}

const Case kBoundKeys[] = {
    // Movement, plain: normal and application cursor modes, tmux's Home/End.
    {"Up", "\x1b[A", key::Up},
    {"Up (application)", "\x1bOA", key::Up},
    {"Down", "\x1b[B", key::Down},
    {"Right", "\x1b[C", key::Right},
    {"Left", "\x1b[D", key::Left},
    {"Left (application)", "\x1bOD", key::Left},
    {"Home (xterm)", "\x1b[H", key::Home},
    {"Home (application)", "\x1bOH", key::Home},
    {"Home (tmux)", "\x1b[1~", key::Home},
    {"End (xterm)", "\x1b[F", key::End},
    {"End (application)", "\x1bOF", key::End},
    {"End (tmux)", "\x1b[4~", key::End},
    {"PgUp", "\x1b[5~", key::PgUp},
    {"PgDn", "\x1b[6~", key::PgDn},
    {"Ins", "\x1b[2~", key::Ins},
    {"Del", "\x1b[3~", key::Del},
    // With Shift.
    {"Shift-Left", "\x1b[1;2D", key::shifted(key::Left)},
    {"Shift-Right", "\x1b[1;2C", key::shifted(key::Right)},
    {"Shift-Up", "\x1b[1;2A", key::shifted(key::Up)},
    {"Shift-Down", "\x1b[1;2B", key::shifted(key::Down)},
    {"Shift-Home", "\x1b[1;2H", key::shifted(key::Home)},
    {"Shift-End", "\x1b[1;2F", key::shifted(key::End)},
    {"Shift-PgUp", "\x1b[5;2~", key::shifted(key::PgUp)},
    {"Shift-PgDn", "\x1b[6;2~", key::shifted(key::PgDn)},
    {"Shift-Del", "\x1b[3;2~", 0x0253},
    {"Shift-Ins", "\x1b[2;2~", 0x0252},
    // With Ctrl, and with Shift and Ctrl.
    {"Ctrl-Left", "\x1b[1;5D", key::CtrlLeft},
    {"Ctrl-Right", "\x1b[1;5C", key::CtrlRight},
    {"Ctrl-PgUp", "\x1b[5;5~", key::CtrlPgUp},
    {"Ctrl-PgDn", "\x1b[6;5~", key::CtrlPgDn},
    {"Shift-Ctrl-Left", "\x1b[1;6D", key::shifted(key::CtrlLeft)},
    {"Shift-Ctrl-Right", "\x1b[1;6C", key::shifted(key::CtrlRight)},
    {"Shift-Ctrl-PgUp", "\x1b[5;6~", key::shifted(key::CtrlPgUp)},
    {"Shift-Ctrl-PgDn", "\x1b[6;6~", key::shifted(key::CtrlPgDn)},
    // Alt-letters as Meta sends them (Esc prefix), and with Shift.
    {"Alt-Q", "\x1bq", key::AltQ},
    {"Alt-R", "\x1br", key::AltR},
    {"Alt-P", "\x1bp", key::AltP},
    {"Alt-S", "\x1bs", key::AltS},
    {"Alt-F",
     "\x1b"
     "f",
     key::AltF},
    {"Alt-L", "\x1bl", key::AltL},
    {"Alt-X", "\x1bx", key::AltX},
    {"Alt-C",
     "\x1b"
     "c",
     key::AltC},
    {"Alt-V", "\x1bv", key::AltV},
    {"Alt-N", "\x1bn", key::AltN},
    {"Alt-Z", "\x1bz", key::AltZ},
    {"Alt-Y", "\x1by", key::AltY},
    // Alt-letters in CSI u and in xterm's modifyOtherKeys form.
    {"Alt-Q (CSI u)", "\x1b[113;3u", key::AltQ},
    {"Alt-X (modifyOtherKeys)", "\x1b[27;3;120~", key::AltX},
    // Backspace in its forms.
    {"Backspace (DEL)", "\x7f", key::Backspace},
    {"Backspace (^H)", "\x08", key::Backspace},
    {"Ctrl-H (CSI u)", "\x1b[104;5u", key::Backspace},
    {"Shift-Ctrl-H (tmux)", "\x1b[72;6u", key::ShiftBackspace},
    {"Shift-Backspace as ^H (CSI u)", "\x1b[8;2u", key::ShiftBackspace},
    {"Shift-Ctrl-A (CSI u)", "\x1b[65;6u", 0x0001},
    {"Shift-Backspace (CSI u)", "\x1b[127;2u", key::ShiftBackspace},
    {"Shift-Backspace (modifyOtherKeys)", "\x1b[27;2;127~", key::ShiftBackspace},
    {"Ctrl-Backspace (CSI u)", "\x1b[127;5u", key::CtrlBackspace},
    {"Ctrl-Backspace (modifyOtherKeys)", "\x1b[27;5;127~", key::CtrlBackspace},
    // Enter, Ctrl-Enter, Tab, Esc.
    {"Enter", "\r", key::Enter},
    {"Ctrl-Enter (^J)", "\n", key::CtrlEnter},
    {"Ctrl-Enter (CSI u)", "\x1b[13;5u", key::CtrlEnter},
    {"Ctrl-Enter (modifyOtherKeys)", "\x1b[27;5;13~", key::CtrlEnter},
    {"Shift-Enter (CSI u)", "\x1b[13;2u", key::Enter},
    {"Tab", "\t", key::Tab},
    {"Esc", "\x1b", key::Esc},
    {"Esc (CSI u)", "\x1b[27u", key::Esc},
    // The keypad in transmit mode, and in the key protocol's own codes.
    {"keypad Enter", "\x1bOM", key::Enter},
    {"keypad Enter (CSI u)", "\x1b[57414u", key::Enter},
    {"keypad 0 (Num Lock on)", "\x1bOp", 0x0030},
    {"keypad 4 (Num Lock on)", "\x1bOt", 0x0034},
    {"keypad 9 (Num Lock on)", "\x1bOy", 0x0039},
    {"keypad point (Num Lock on)", "\x1bOn", 0x002E},
    {"keypad plus", "\x1bOk", 0x002B},
    {"keypad Left (CSI u)", "\x1b[57417u", key::Left},
    {"keypad Del (CSI u)", "\x1b[57426u", key::Del},
    {"Shift keypad Home (CSI u)", "\x1b[57423;2u", key::shifted(key::Home)},
    {"Ctrl keypad PgUp (CSI u)", "\x1b[57421;5u", key::CtrlPgUp},
    {"Shift-Ctrl keypad Right (CSI u)", "\x1b[57418;6u", key::shifted(key::CtrlRight)},
    {"keypad 7 (CSI u)", "\x1b[57406u", 0x0037},
    {"keypad minus (CSI u)", "\x1b[57412u", 0x002D},
    // The rest of the CSI u forms that the key protocol's first level sends.
    {"Ctrl-A (CSI u)", "\x1b[97;5u", 0x0001},
    {"Shift-Tab (CSI u)", "\x1b[9;2u", 0x020F},
    {"Tab (CSI u)", "\x1b[9u", key::Tab},
    // Characters.
    {"a", "a", 0x0061},
    {"Shift-A", "A", 0x0041},
    {"space", " ", key::Space},
    {"Ctrl-A", "\x01", 0x0001},
    {"Ctrl-Z", "\x1a", key::CtrlZ},
    {"Ctrl-Y", "\x19", key::CtrlY},
    // Shift-Ctrl-Z is Ctrl-Z's character wherever the terminal tells them apart.
    {"Shift-Ctrl-Z (CSI u)", "\x1b[122;6u", key::CtrlZ},
    {"Ctrl-Z (CSI u)", "\x1b[122;5u", key::CtrlZ},
    {"Alt-Z (CSI u)", "\x1b[122;3u", key::AltZ},
    {"Ctrl-C", "\x03", 0x0003},
    {"e acute", "\xc3\xa9", 0x0082},
    {"sharp s", "\xc3\x9f", 0x00E1},
    {"pound", "\xc2\xa3", 0x009C},
    {"box corner", "\xe2\x94\x8c", 0x00DA},
    // Unbound keys still read as their PC codes (nothing binds them).
    {"Shift-Tab", "\x1b[Z", 0x020F},
    {"F1", "\x1bOP", 0x013B},
    {"F5", "\x1b[15~", 0x013F},
    {"Ctrl-Home", "\x1b[1;5H", 0x0177},
    {"Alt-Up (Esc before the sequence)", "\x1b\x1b[A", 0x0198},
    {"Shift-F5", "\x1b[15;2~", 0x0258},
    // rxvt's and the Linux console's own forms.
    {"Home (rxvt)", "\x1b[7~", key::Home},
    {"End (rxvt)", "\x1b[8~", key::End},
    {"Shift-Up (rxvt)", "\x1b[a", key::shifted(key::Up)},
    {"Ctrl-Left (rxvt)", "\x1bOd", key::CtrlLeft},
    {"Ctrl-PgDn (rxvt)", "\x1b[6^", key::CtrlPgDn},
    {"Shift-Ctrl-PgUp (rxvt)", "\x1b[5@", key::shifted(key::CtrlPgUp)},
    {"Shift-Del (rxvt)", "\x1b[3$", 0x0253},
    {"F1 (Linux console)", "\x1b[[A", 0x013B},
};

TEST(KeyDecoder, BoundKeysAsXtermAndTmuxSendThem) {
  for (const Case& c : kBoundKeys) {
    std::vector<KeyCode> got = decode(c.bytes);
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0], c.code) << c.what << ": got 0x" << std::hex << got[0];
  }
}

TEST(KeyDecoder, BoundKeysArrivingByteByByte) {
  for (const Case& c : kBoundKeys) {
    std::vector<KeyCode> got = decode_bytewise(c.bytes);
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0], c.code) << c.what << ": got 0x" << std::hex << got[0];
  }
}

TEST(KeyDecoder, CapsLockKeepsTheAltCommands) {
  // With Caps Lock on, Alt-r arrives as Esc R, as Alt with the capital's code
  // in CSI u, or with kitty's Caps Lock bit, which changes no key.
  struct {
    char letter;
    KeyCode code;
  } commands[] = {{'q', key::AltQ}, {'r', key::AltR}, {'p', key::AltP}, {'s', key::AltS},
                  {'f', key::AltF}, {'l', key::AltL}, {'x', key::AltX}, {'c', key::AltC},
                  {'v', key::AltV}, {'n', key::AltN}};
  for (const auto& c : commands) {
    char upper = char(c.letter - 0x20);
    std::string esc = std::string("\x1b") + upper;
    std::string capital = "\x1b[" + std::to_string(int(upper)) + ";3u";
    std::string locked = "\x1b[" + std::to_string(int(c.letter)) + ";67u";
    for (const std::string& bytes : {esc, capital, locked}) {
      EXPECT_EQ(decode(bytes), (std::vector<KeyCode>{c.code})) << upper;
      EXPECT_EQ(decode_bytewise(bytes), (std::vector<KeyCode>{c.code})) << upper;
    }
  }
  // Esc P that a key follows at once is Alt-P, not the start of a string.
  EXPECT_EQ(decode("\x1bPa"), (std::vector<KeyCode>{key::AltP, 'a'}));
}

// Where the terminal reports Shift apart from the letter, Alt with Shift is
// the PC's Alt-Shift key (0x02ss), which nothing binds; a key's release is
// no key at all.
TEST(KeyDecoder, AltWithShiftAndKeyReleases) {
  const Case cases[] = {
      {"Alt-Shift-Q (CSI u)", "\x1b[113;4u", key::shifted(key::AltQ)},
      {"Alt-Shift-Q, capital code (CSI u)", "\x1b[81;4u", key::shifted(key::AltQ)},
      {"Alt-Shift-R, Caps Lock on (CSI u)", "\x1b[114;68u", key::shifted(key::AltR)},
      {"Alt-Shift-Q (modifyOtherKeys)", "\x1b[27;4;81~", key::shifted(key::AltQ)},
      {"Alt-Shift-R (modifyOtherKeys)", "\x1b[27;4;114~", key::shifted(key::AltR)},
      {"Alt-Q, Esc and a capital", "\x1bQ", key::AltQ},
      {"Alt-R, Esc and a capital", "\x1bR", key::AltR},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), (std::vector<KeyCode>{c.code})) << c.what;
  // A press and its repeats are keys.
  EXPECT_EQ(decode("\x1b[1;1:1D\x1b[1;1:2D"), (std::vector<KeyCode>{key::Left, key::Left}));
  // Releases between two letters leave just the letters.
  for (const std::string release : {"\x1b[1;1:3D", "\x1b[113;3:3u", "\x1b[5;5:3~", "\x1b[1;2:3A",
                                    "\x1b[97;1:3u", "\x1b[13;1:3u"}) {
    EXPECT_EQ(decode("a" + release + "b"), (std::vector<KeyCode>{'a', 'b'})) << release;
  }
}

TEST(KeyDecoder, EightBitCharactersAreNeverAlt) {
  // What xterm sends for Alt-r without metaSendsEscape is the character ò.
  EXPECT_EQ(decode("\xc3\xb2\xc3\xa9"), (std::vector<KeyCode>{0x0095, 0x0082}));
  EXPECT_EQ(decode("\xf2\xe9", InputCharset::Latin1), (std::vector<KeyCode>{0x0095, 0x0082}));
  EXPECT_EQ(decode("\xf2", InputCharset::CodePage), (std::vector<KeyCode>{0x00F2}));
}

// Sequences of the general form that no key has, and broken ones: each is
// dropped whole, and the keys around it arrive.
TEST(KeyDecoder, MalformedSequencesAreDroppedWhole) {
  std::vector<std::string> sequences = {
      "\x1b[?$P",
      "\x9b$P",
      "\x9b?$P",
      "\x1b[;6u",
      "\x1b[;u",
      "\x1b[0u",
      "\x1b[1114112u",
      "\x1b[99999999999999999999A",
      "\x1b[1;2;3;4;5;6;7;8;9;10A",
      "\x1b[1::::::2u",
      "\x1b[27;5~",
      "\x1b[27;5;~",
      "\x1b[?1;2c",
      "\x1b[<0;10;5M",
      "\x1b[M !!",
      "\x1b[I",
      "\x1b[12;40R",
      "\x1bP1$r0m\x1b\\",
      "\x1bP>|xterm(379)\x07",
      "\x1b]11;rgb:0/0/0\x07",
      "\x1b[1$2A",
      "\x1b[=5u",
      "\x1b[97;5:3u",
      "\x1bO;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;A",
      "\x1b[" + std::string(300, '1') + "A",
      "\x1b]" + std::string(1000, 'x') + "\x1b\\",
  };
  // Every control sequence with an intermediate byte and a final that the
  // cursor and function keys use.
  for (char intermediate = 0x20; intermediate <= 0x2F; ++intermediate) {
    for (char final : std::string("ABCDEFHPQRSZ")) {
      sequences.push_back(std::string("\x1b[") + intermediate + final);
      sequences.push_back(std::string("\x1b[1;2") + intermediate + final);
    }
  }
  for (const std::string& seq : sequences) {
    std::vector<KeyCode> want = {'a', 'x'};
    EXPECT_EQ(decode("a" + seq + "x"), want) << seq;
    EXPECT_EQ(decode_bytewise("a" + seq + "x"), want) << seq;
  }
}

TEST(KeyDecoder, AStringThatFillsTheBufferIsSkippedToItsEnd) {
  // The buffer full, its last byte the Esc of the string's end: the decoder
  // makes room and still knows the Esc \\ that follows for the end.
  KeyDecoder decoder(InputCharset::Utf8);
  std::string head = "\x1bP1$r" + std::string(KeyDecoder::kCapacity - 6, '-') + "\x1b";
  decoder.push(reinterpret_cast<const uint8_t*>(head.data()), head.size());
  DecodedKey key;
  EXPECT_EQ(decoder.next(key), KeyDecoder::Result::Partial);
  EXPECT_GT(decoder.room(), 0u);
  decoder.push(reinterpret_cast<const uint8_t*>("\\x"), 2);
  ASSERT_EQ(decoder.next(key), KeyDecoder::Result::Key);
  EXPECT_EQ(key.raw.ch, 'x');
  EXPECT_EQ(decoder.next(key), KeyDecoder::Result::Empty);
}

TEST(KeyDecoder, AnInterruptedSequenceGivesWayToTheNextKey) {
  // A control byte or an Esc inside a sequence ends it; what follows is read.
  EXPECT_EQ(decode("\x1b[1;\r"), (std::vector<KeyCode>{key::Enter}));
  EXPECT_EQ(decode("\x1b]11;rgb:00\x1b[A"), (std::vector<KeyCode>{key::Up}));
  EXPECT_EQ(decode("\x1b[12\x1b[B"), (std::vector<KeyCode>{key::Down}));
  // The 8-bit forms of CSI and SS3, which cannot be characters in UTF-8.
  EXPECT_EQ(decode("\x9b"
                   "A\x8f"
                   "D"),
            (std::vector<KeyCode>{key::Up, key::Left}));
  // Bytes that are no UTF-8 are dropped, the characters after them stay.
  EXPECT_EQ(decode("\xc3(\xe2\x82z\xff\xed\xa0\x80y"), (std::vector<KeyCode>{'(', 'z', 'y'}));
}

TEST(KeyDecoder, CharactersOutsideTheCodePageAreDropped) {
  // The euro sign and a CJK character have no byte; the keys around them stay.
  EXPECT_EQ(decode("a\xe2\x82\xac"
                   "b\xe4\xb8\x80"
                   "c"),
            (std::vector<KeyCode>{'a', 'b', 'c'}));
}

TEST(KeyDecoder, SequencesInARowStayApart) {
  EXPECT_EQ(
      decode("\x1b[1;2Ax\x1bq\x7f\x1b[3~"),
      (std::vector<KeyCode>{key::shifted(key::Up), 'x', key::AltQ, key::Backspace, key::Del}));
}

TEST(KeyDecoder, LoneEscWaitsThenStandsAlone) {
  KeyDecoder decoder(InputCharset::Utf8);
  const uint8_t esc = 0x1B;
  decoder.push(&esc, 1);
  DecodedKey key;
  // Within the wait the Esc may still start a sequence.
  EXPECT_EQ(decoder.next(key), KeyDecoder::Result::Partial);
  // The rest of a cursor key arrives in time: one key, Up.
  decoder.push(reinterpret_cast<const uint8_t*>("[A"), 2);
  ASSERT_EQ(decoder.next(key), KeyDecoder::Result::Key);
  EXPECT_EQ(make_key_code(key.raw.ch, key.raw.scan, key.shift), key::Up);
  // An Esc that the wait ends is Esc.
  decoder.push(&esc, 1);
  EXPECT_EQ(decoder.next(key), KeyDecoder::Result::Partial);
  ASSERT_EQ(decoder.next(key, true), KeyDecoder::Result::Key);
  EXPECT_EQ(make_key_code(key.raw.ch, key.raw.scan, key.shift), key::Esc);
  EXPECT_EQ(decoder.next(key), KeyDecoder::Result::Empty);
}

TEST(KeyDecoder, ByteInputOutsideUtf8) {
  // A terminal running in the code page sends its bytes; Latin-1 is mapped.
  EXPECT_EQ(decode("\x82", InputCharset::CodePage), (std::vector<KeyCode>{0x0082}));
  EXPECT_EQ(decode("\xe9", InputCharset::Latin1), (std::vector<KeyCode>{0x0082}));
  EXPECT_EQ(decode("\xe9z", InputCharset::Ascii), (std::vector<KeyCode>{'z'}));
}

TEST(KeyDecoder, TerminalReportsAreSkipped) {
  // A device-attributes answer and a focus report are no keys.
  EXPECT_EQ(decode("q\x1b[?1;2cw\x1b[I"), (std::vector<KeyCode>{'q', 'w'}));
  // Answers about the default colours that come after their wait: ended by
  // ST or by BEL, and the key after them still arrives.
  EXPECT_EQ(decode("\x1b]10;rgb:0000/afaf/afaf\x1b\\a\x1b]11;rgb:00/00/af\x07"
                   "b"),
            (std::vector<KeyCode>{'a', 'b'}));
}

}  // namespace
}  // namespace brimo::terminal
