// brimoc build, end to end: the real binary on files in a temporary directory.
#include <gtest/gtest.h>

#include <string>

#include "tools/brimoc_fixture.hh"

namespace brimo {
namespace {

std::string hex_of_high_one() {
  std::string hex = "FB 04 20 9F 80";
  for (int i = 5; i < 256; ++i) hex += i % 16 == 0 ? "\n00" : " 00";
  return hex + "\n";
}

TEST_F(BrimocFixture, PrintsTheImageInHex) {
  file("high.bas", "HIGH 1\r\n");
  Outcome r = brimoc("build high.bas");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, hex_of_high_one());
  EXPECT_EQ(r.err, "high.bas: EEPROM: program 5, data 0, free 251 of 256\n");
}

// The program's bytes are those from the data limit up; the data bytes are
// the locations written, each counted once.
TEST_F(BrimocFixture, SaysHowTheProgramUsesTheEeprom) {
  std::string full;  // 2048 bits: 19, 223 x 9, 12 and 5, and the END
  for (int i = 0; i < 223; ++i) full += "HIGH 0\r\n";
  full += "HIGH 5\r\nRETURN\r\n";
  struct Case {
    std::string source;
    const char* said;
  };
  const Case cases[] = {
      {"", "program 4, data 0, free 252"},  // a lone END: 24 bits, the limit a byte below them
      {"EEPROM (1, 2, 3)\r\nEEPROM 1, (9)\r\nEEPROM 250, (7)", "program 4, data 4, free 248"},
      {full, "program 256, data 0, free 0"},
  };
  for (const Case& c : cases) {
    file("use.bas", c.source);
    Outcome r = brimoc("build use.bas -o use.img");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "use.bas: EEPROM: " + std::string(c.said) + " of 256\n");
  }
}

TEST_F(BrimocFixture, WritesTheImageFile) {
  // Read as the editor loads a file: CR, LF and tabs as separators and
  // blanks, other control bytes dropped, Ctrl-Z ends the text.
  file("high.bas", "\tHI\x01GH 1\r\n\x1A LOW 2 garbage");
  Outcome r = brimoc("build high.bas -o high.img");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string image = read(dir / "high.img");
  ASSERT_EQ(image.size(), 256u);
  EXPECT_EQ(image.substr(0, 5), "\xFB\x04\x20\x9F\x80");
  EXPECT_EQ(image.substr(5), std::string(251, '\0'));

  EXPECT_EQ(brimoc("build --format hex -o high.txt high.bas").status, 0);
  EXPECT_EQ(read(dir / "high.txt"), hex_of_high_one());
  EXPECT_EQ(brimoc("build high.bas --format bin").out, image);
  EXPECT_EQ(brimoc("build high.bas --format=hex").out, hex_of_high_one());
}

TEST_F(BrimocFixture, CompileErrorWithLineColumnAndCaret) {
  file("bad.bas", "HIGH 1\r\n\tHIGH 1 LOW 2\r\nLOW 3\r\n");
  Outcome r = brimoc("build bad.bas -o bad.img");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "bad.bas:2:9: error: Expected end-of-line or ':'\n"
            "\tHIGH 1 LOW 2\n"
            "\t       ^^^\n");
  EXPECT_FALSE(fs::exists(dir / "bad.img"));
}

TEST_F(BrimocFixture, ErrorAtTheEndOfTheText) {
  file("end.bas", "PAUSE");
  Outcome r = brimoc("build end.bas");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "end.bas:1:6: error: Expected a constant or variable\nPAUSE\n     ^\n");
}

// Every error, its hint as a note, then the warnings with their codes; no
// image while there are errors.
TEST_F(BrimocFixture, EveryErrorAndWarning) {
  file("many.bas", "HIGH 8\r\nx = 5\r\nloop: PAUSE 70000\r\nGOTO nowhere\r\n");
  Outcome r = brimoc("build many.bas -o many.img");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "many.bas:2:3: error: Expected ':' after address symbol\n"
            "x = 5\n"
            "  ^\n"
            "many.bas:2:3: note: x is not a variable: the variables are B0-B13, W0-W6, "
            "BIT0-BIT15, PIN0-PIN7, DIR0-DIR7, PINS, DIRS and PORT, or a name given with SYMBOL\n"
            "many.bas:4:6: error: Unknown symbol\n"
            "GOTO nowhere\n"
            "     ^^^^^^^\n"
            "many.bas:1:6: warning: Pin 8 does not exist: the pins are 0 to 7, and the module "
            "takes 8 as pin 0 [-Wpin-range]\n"
            "HIGH 8\n"
            "     ^\n"
            "many.bas:3:1: warning: Label loop is never used [-Wunused-label]\n"
            "loop: PAUSE 70000\n"
            "^^^^\n"
            "many.bas:3:13: warning: 70000 does not fit in 16 bits: the module gets 4464 "
            "[-Wconstant-cut]\n"
            "loop: PAUSE 70000\n"
            "            ^^^^^\n");
  EXPECT_FALSE(fs::exists(dir / "many.img"));

  // A note that points elsewhere shows its own line.
  file("open.bas", "DEBUG \"hi\r\nHIGH 1\r\n");
  const std::string err = brimoc("build open.bas").err;
  EXPECT_EQ(err.rfind("open.bas:2:1: error: Expected a directive, address symbol, or instruction\n"
                      "HIGH 1\n"
                      "^\n"
                      "open.bas:1:7: note: the string that begins here is still open",
                      0),
            0u)
      << err;
  EXPECT_NE(err.find("to the next double quote\nDEBUG \"hi\n      ^\n"), std::string::npos) << err;
}

// Warnings alone: the image is written; -Werror makes them errors and keeps
// it back; -Wno-CODE turns one off, -WCODE on again; an unknown code is a
// usage error.
TEST_F(BrimocFixture, WarningsWithWerrorAndWno) {
  file("warn.bas", "HIGH 8\r\nloop: GOTO loop\r\n");
  const std::string pin =
      "warn.bas:1:6: %s: Pin 8 does not exist: the pins are 0 to 7, and the module takes 8 as "
      "pin 0 [%s]\nHIGH 8\n     ^\n";
  auto with = [&](const char* kind, const char* option) {
    std::string s = pin;
    s.replace(s.find("%s"), 2, kind);
    s.replace(s.find("%s"), 2, option);
    return s;
  };
  const std::string use = "warn.bas: EEPROM: program 7, data 0, free 249 of 256\n";
  struct Case {
    const char* options;
    int status;
    std::string err;
    bool image;
  };
  const Case cases[] = {
      {"", 0, with("warning", "-Wpin-range") + use, true},
      {"-Werror", 1, with("error", "-Werror=pin-range"), false},
      {"-Wno-pin-range", 0, use, true},
      {"-Wno-pin-range -Wpin-range -Werror", 1, with("error", "-Werror=pin-range"), false},
      {"-Wno-pin-range -Werror", 0, use, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    fs::remove(dir / "warn.img");
    Outcome r = brimoc(std::string("build warn.bas -o warn.img ") + c.options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(fs::exists(dir / "warn.img"), c.image);
  }
  Outcome unknown = brimoc("build warn.bas -Wno-such-warning");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err.rfind("brimoc build: unknown warning '-Wno-such-warning'\n", 0), 0u);
}

TEST_F(BrimocFixture, UnreadableAndOversizedFiles) {
  Outcome missing = brimoc("build missing.bas");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.bas"), std::string::npos);
  EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1);

  file("big.bas", std::string(65535, ' '));
  Outcome big = brimoc("build big.bas");
  EXPECT_EQ(big.status, 2);
  EXPECT_EQ(big.err.find('\n'), big.err.size() - 1);
  file("fits.bas", std::string(65534, ' '));
  EXPECT_EQ(brimoc("build fits.bas").status, 0);

  EXPECT_EQ(brimoc("build").status, 2);
  EXPECT_EQ(brimoc("build a.bas b.bas").status, 2);
  EXPECT_EQ(brimoc("build fits.bas --format octal").status, 2);
}

TEST_F(BrimocFixture, HelpAndVersion) {
  for (const char* args : {"--help", "build --help"}) {
    Outcome r = brimoc(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: brimoc"), std::string::npos) << args;
  }
  Outcome v = brimoc("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("brimoc", 0), 0u);
  EXPECT_EQ(brimoc("").status, 2);
}

TEST_F(BrimocFixture, SourceLinesShowBytesAsTheirGlyphsNeverAsControls) {
  // 0xE9 is the PC character set's theta; 0x9B its cent sign (a C1 control
  // byte in some character sets).
  file("odd.bas", "HIGH 1 \xE9\x9B\r\n");
  Outcome r = brimoc("build odd.bas");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "odd.bas:1:8: error: Unrecognized character\n"
            "HIGH 1 \u0398\u00A2\n"
            "       ^\n");
}

TEST_F(BrimocFixture, OutputThatCannotBeWrittenIsAnError) {
  file("high.bas", "DEBUG B0\r\n");
  for (const char* command : {"build", "dump", "run --seconds 1"}) {
    const std::string line = std::string(command) + " high.bas";
    const std::string to_full = "cd '" + dir.string() + "' && '" BRIMO_BINARY_DIR "/brimoc' " +
                                line + " >/dev/full 2>/dev/null";
    int raw = std::system(to_full.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << command;
  }
}

}  // namespace
}  // namespace brimo
