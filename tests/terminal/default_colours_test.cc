// Asking the terminal to take the commonest colours as its defaults: what
// its answers allow, what gives its own colours back, and keys typed
// meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_default_colours.hh"

namespace brimo::terminal {
namespace {

constexpr uint32_t kCyan = 0x00AFAF, kBlue = 0x0000AF;
const std::string kDa1 = "\x1b[?64;1;2;6;22c";
const std::string kReset = "\x1b]110\x1b\\\x1b]111\x1b\\";

std::string answer(int osc, const std::string& colour, const char* end = "\x1b\\") {
  return "\x1b]" + std::to_string(osc) + ";" + colour + end;
}
const std::string kWhiteOnBlack =
    answer(10, "rgb:ffff/ffff/ffff") + answer(11, "rgb:0000/0000/0000");
const std::string kSetColours = answer(10, "rgb:0000/afaf/afaf") + answer(11, "rgb:0000/0000/afaf");

DefaultColourProbe probe_with(const std::string& answers, bool byte_by_byte = false) {
  DefaultColourProbe p;
  p.begin(kCyan, kBlue);
  const auto* bytes = reinterpret_cast<const uint8_t*>(answers.data());
  if (byte_by_byte) {
    for (size_t i = 0; i < answers.size(); ++i) p.take(bytes + i, 1);
  } else {
    p.take(bytes, answers.size());
  }
  p.finish();
  return p;
}

TEST(DefaultColourProbe, RequestAsksSetsAsksResetsAsks) {
  DefaultColourProbe p;
  p.begin(kCyan, kBlue);
  std::string ask = "\x1b]10;?\x1b\\\x1b]11;?\x1b\\";
  EXPECT_EQ(p.request(), ask + "\x1b[c" + "\x1b]10;rgb:00/af/af\x1b\\\x1b]11;rgb:00/00/af\x1b\\" +
                             ask + "\x1b[c" + kReset + ask + "\x1b[c");
}

struct Case {
  const char* what;
  std::string answers;
  bool accepted;
  std::string restore;
};

TEST(DefaultColourProbe, AcceptedOnlyWhenShownAndGivenBack) {
  const Case cases[] = {
      {"xterm: reports, takes and resets",
       kWhiteOnBlack + kDa1 + kSetColours + kDa1 + kWhiteOnBlack + kDa1, true, kReset},
      {"tmux without a client colour: nothing to report before or after the reset",
       kDa1 + kSetColours + kDa1 + kDa1, true, kReset},
      {"two-digit answers ended by BEL",
       answer(10, "rgb:ff/ff/ff", "\a") + answer(11, "rgb:00/00/00", "\a") + kDa1 +
           answer(10, "rgb:00/af/af", "\a") + answer(11, "rgb:00/00/af", "\a") + kDa1 +
           answer(10, "rgb:ff/ff/ff", "\a") + answer(11, "rgb:00/00/00", "\a") + kDa1,
       true, kReset},
      {"no reset: the colours reported before are set again",
       kWhiteOnBlack + kDa1 + kSetColours + kDa1 + kSetColours + kDa1, true,
       kReset + "\x1b]10;rgb:ff/ff/ff\x1b\\\x1b]11;rgb:00/00/00\x1b\\"},
      {"colours set before by another program: they come back exactly",
       answer(10, "rgb:1234/5678/9abc") + answer(11, "rgb:0101/0202/0303") + kDa1 + kSetColours +
           kDa1 + kWhiteOnBlack + kDa1,
       true, kReset + "\x1b]10;rgb:1234/5678/9abc\x1b\\\x1b]11;rgb:01/02/03\x1b\\"},
      {"no reset and nothing reported before", kDa1 + kSetColours + kDa1 + kSetColours + kDa1,
       false, ""},
      {"a terminal that knows no default colours", kDa1 + kDa1 + kDa1, false, ""},
      {"reports but does not take them",
       kWhiteOnBlack + kDa1 + kWhiteOnBlack + kDa1 + kWhiteOnBlack + kDa1, false, ""},
      {"takes the foreground only",
       kWhiteOnBlack + kDa1 + answer(10, "rgb:0000/afaf/afaf") + answer(11, "rgb:0000/0000/0000") +
           kDa1 + kWhiteOnBlack + kDa1,
       false, ""},
      {"near is not the same",
       kWhiteOnBlack + kDa1 + answer(10, "rgb:0000/aeae/afaf") + answer(11, "rgb:0000/0000/afaf") +
           kDa1 + kWhiteOnBlack + kDa1,
       false, ""},
      {"the last answer is still on its way", kWhiteOnBlack + kDa1 + kSetColours + kDa1, false, ""},
      {"answers in another form",
       answer(10, "rgba:0000/afaf/afaf/ffff") + kDa1 + answer(10, "rgba:0000/afaf/afaf/ffff") +
           kDa1 + kDa1,
       false, ""},
  };
  for (const Case& c : cases) {
    for (bool split : {false, true}) {
      DefaultColourProbe p = probe_with(c.answers, split);
      EXPECT_EQ(p.accepted(), c.accepted) << c.what << (split ? " (byte by byte)" : "");
      EXPECT_EQ(p.restore_bytes(), c.restore) << c.what;
      EXPECT_EQ(p.set_bytes(),
                c.accepted ? "\x1b]10;rgb:00/af/af\x1b\\\x1b]11;rgb:00/00/af\x1b\\" : "")
          << c.what;
      EXPECT_EQ(p.typed_size(), 0u) << c.what;
    }
  }
}

TEST(DefaultColourProbe, KeysTypedMeanwhileStayInOrder) {
  std::string keys[] = {"a", "\x1b[A", "\x1bq", "\x1b[1;5C", "\xc3\xa9", "\x1b[13;5u"};
  std::string answers = keys[0] + kWhiteOnBlack + keys[1] + kDa1 + keys[2] + kSetColours + keys[3] +
                        kDa1 + keys[4] + kWhiteOnBlack + kDa1 + keys[5] + "\x1b";
  std::string want;
  for (const std::string& k : keys) want += k;
  want += "\x1b";  // a lone Esc at the end stays a key
  for (bool split : {false, true}) {
    DefaultColourProbe p = probe_with(answers, split);
    EXPECT_TRUE(p.accepted());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.typed()), p.typed_size()), want);
  }
}

TEST(DefaultColourProbe, OtherStringsAndBrokenAnswersAreNoKeys) {
  // A title report, an answer cut by an Esc key, an answer far too long.
  std::string answers = "\x1b]l title\x1b\\" + std::string("\x1b]10;rgb:00") + "\x1b[B" +
                        "\x1b]11;" + std::string(200, 'f') + "\x1b\\" + kDa1 + "z";
  DefaultColourProbe p = probe_with(answers);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.typed()), p.typed_size()), "\x1b[Bz");
  EXPECT_FALSE(p.accepted());
}

TEST(DefaultColourProbe, ReportedColourForms) {
  struct Form {
    const char* text;
    bool ok;
    uint16_t r, g, b;
  };
  const Form forms[] = {
      {"rgb:0000/afaf/ffff", true, 0x0000, 0xAFAF, 0xFFFF},
      {"rgb:00/af/ff", true, 0x0000, 0xAFAF, 0xFFFF},
      {"rgb:f/8/0", true, 0xFFFF, 0x8888, 0x0000},
      {"rgb:fff/800/000", true, 0xFFFF, 0x8008, 0x0000},
      {"rgb:1234/5678/9ABC", true, 0x1234, 0x5678, 0x9ABC},
      {"rgb:00/af", false, 0, 0, 0},
      {"rgb:00/af/ff/00", false, 0, 0, 0},
      {"rgb:00000/af/ff", false, 0, 0, 0},
      {"rgb://", false, 0, 0, 0},
      {"rgb:0g/af/ff", false, 0, 0, 0},
      {"#00afff", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Form& f : forms) {
    uint16_t r = 0, g = 0, b = 0;
    std::string text = f.text;
    EXPECT_EQ(parse_reported_colour(text.data(), text.size(), r, g, b), f.ok) << f.text;
    if (f.ok) {
      EXPECT_EQ(r, f.r) << f.text;
      EXPECT_EQ(g, f.g) << f.text;
      EXPECT_EQ(b, f.b) << f.text;
    }
  }
}

}  // namespace
}  // namespace brimo::terminal
