// brimoc run --trace and --break: the trace of a program agrees with the
// Value Change Dump of the same run (each statement that changes a pin or
// a direction is traced at the moment the dump changes it, and nothing else
// changes them); a trace names statements by line and text, or for an
// image by bit and instruction; --break prints every variable where the
// program comes to the line and goes on; bad values are usage errors.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/brimoc_fixture.hh"
#include "tools/vcd_reader.hh"

namespace brimo {
namespace {

struct TracedChange {
  uint64_t us;
  int bit;
  char value;
};

// The pins' or the directions' changes as the trace tells them: from each
// "NAME=%bbbbbbbb" of a traced statement, the bits that differ from before.
std::vector<TracedChange> traced(const std::string& trace, const std::string& name) {
  std::vector<TracedChange> changes;
  std::istringstream lines(trace);
  std::string shown = "00000000";
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(" " + name + "=%");
    if (line.empty() || line[0] < '0' || line[0] > '9' || at == std::string::npos) continue;
    const std::string bits = line.substr(at + name.size() + 3, 8);
    const size_t dot = line.find('.');
    const uint64_t us =
        std::stoull(line.substr(0, dot)) * 1'000'000 + std::stoull(line.substr(dot + 1, 6));
    for (int bit = 0; bit < 8; ++bit)
      if (bits[size_t(7 - bit)] != shown[size_t(7 - bit)])
        changes.push_back({us, bit, bits[size_t(7 - bit)]});
    shown = bits;
  }
  return changes;
}

using BrimocTrace = BrimocFixture;

TEST_F(BrimocTrace, TheTraceAgreesWithTheVcd) {
  const std::string program = file("pins.bas",
                                   "again: HIGH 0 : PAUSE 7\r\n"
                                   "TOGGLE 1 : LOW 0 : PAUSE 3\r\n"
                                   "OUTPUT 2 : HIGH 2 : REVERSE 2\r\n"
                                   "IF PIN1 = 1 THEN again\r\n"
                                   "DEBUG B0\r\n"
                                   "GOTO again\r\n");
  const Outcome o = brimoc("run " + program + " --seconds 1 --trace --vcd trace.vcd");
  ASSERT_EQ(o.status, 4) << o.err;
  const test::Vcd vcd = test::read_vcd(read(dir / "trace.vcd"));
  ASSERT_EQ(vcd.error, "");
  for (const std::string kind : {"PIN", "DIR"}) {
    const std::vector<TracedChange> changes = traced(o.out, kind == "PIN" ? "PINS" : "DIRS");
    int matched = 0;
    for (int bit = 0; bit < 8; ++bit) {
      SCOPED_TRACE(kind + std::to_string(bit));
      std::vector<std::pair<uint64_t, char>> from_trace, from_vcd;
      for (const TracedChange& c : changes)
        if (c.bit == bit) from_trace.push_back({c.us, c.value});
      // A change at the start is the dump's first value.
      const test::VcdVar& var = vcd.var(kind + std::to_string(bit));
      for (size_t i = 0; i < var.changes.size(); ++i)
        if (i > 0 || var.changes[i].value != "0")
          from_vcd.push_back({var.changes[i].time, var.changes[i].value[0]});
      EXPECT_EQ(from_trace, from_vcd);
      matched += int(from_vcd.size());
    }
    // Pins 0 to 2 each moved many times in the second.
    EXPECT_GT(matched, 20) << kind;
  }
  // Each statement once, by line and text, changes after the arrow.
  EXPECT_NE(o.out.find("0.000000 line 1: HIGH 0 -> PINS=%00000001 DIRS=%00000001\n"),
            std::string::npos)
      << o.out.substr(0, 400);
  EXPECT_NE(o.out.find(" line 1: PAUSE 7\n"), std::string::npos);
  EXPECT_NE(o.out.find(" line 4: IF PIN1 = 1 THEN again\n"), std::string::npos);
}

TEST_F(BrimocTrace, NamedVariablesAndAnImagesInstructions) {
  const std::string program =
      file("named.bas",
           "SYMBOL count = B2\r\nSYMBOL total = W3\r\nSYMBOL flag = BIT1\r\n"
           "count = 7 ' seven\r\ntotal = 300 : flag = 1\r\nB13 = 2\r\n");
  Outcome o = brimoc("run " + program + " --trace");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out,
            "0.000000 line 4: count = 7 -> B2/COUNT=7\n"
            "0.000250 line 5: total = 300 -> W3/TOTAL=300\n"
            "0.000500 line 5: flag = 1 -> B0=2 BIT1/FLAG=1\n"
            "0.000750 line 6: B13 = 2 -> B13=2\n"
            "0.001000 line 7: END\n");
  // The END the compiler adds stands after the last line.
  EXPECT_EQ(o.err, "brimoc: ended at END, line 7, after 0.001250 s\n");
  ASSERT_EQ(brimoc("build " + program + " -o named.img").status, 0);
  o = brimoc("run named.img --trace");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out.substr(0, o.out.find('\n')), "0.000000 bit 19: B2 = 7 -> B2=7");
  EXPECT_EQ(o.err, "brimoc: ended at END, bit 120, after 0.001250 s\n");
}

TEST_F(BrimocTrace, BreakShowsTheVariablesAndGoesOn) {
  const std::string program = file("loops.bas",
                                   "FOR B0 = 1 TO 2\r\n"
                                   "  GOSUB add\r\n"
                                   "NEXT\r\n"
                                   "END\r\n"
                                   "add:\r\n"
                                   "  W2 = W2 + B0\r\n"
                                   "  RETURN\r\n");
  const Outcome o = brimoc("run " + program + " --break 5 --break 3");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out,
            "break at line 6 after 0.000500 s\n"
            "  B0=1 B1=0 B2=0 B3=0 B4=0 B5=0 B6=0\n"
            "  B7=0 B8=0 B9=0 B10=0 B11=0 B12=0 B13=0\n"
            "  W0=1 W1=0 W2=0 W3=0 W4=0 W5=0 W6=0\n"
            "  PINS=%00000000 DIRS=%00000000\n"
            "  GOSUB returns to: line 3\n"
            "break at line 3 after 0.001000 s\n"
            "  B0=1 B1=0 B2=0 B3=0 B4=1 B5=0 B6=0\n"
            "  B7=0 B8=0 B9=0 B10=0 B11=0 B12=0 B13=0\n"
            "  W0=1 W1=0 W2=1 W3=0 W4=0 W5=0 W6=0\n"
            "  PINS=%00000000 DIRS=%00000000\n"
            "  GOSUB stack empty\n"
            "break at line 6 after 0.001500 s\n"
            "  B0=2 B1=0 B2=0 B3=0 B4=1 B5=0 B6=0\n"
            "  B7=0 B8=0 B9=0 B10=0 B11=0 B12=0 B13=0\n"
            "  W0=2 W1=0 W2=1 W3=0 W4=0 W5=0 W6=0\n"
            "  PINS=%00000000 DIRS=%00000000\n"
            "  GOSUB returns to: line 3\n"
            "break at line 3 after 0.002000 s\n"
            "  B0=2 B1=0 B2=0 B3=0 B4=3 B5=0 B6=0\n"
            "  B7=0 B8=0 B9=0 B10=0 B11=0 B12=0 B13=0\n"
            "  W0=2 W1=0 W2=3 W3=0 W4=0 W5=0 W6=0\n"
            "  PINS=%00000000 DIRS=%00000000\n"
            "  GOSUB stack empty\n");
  EXPECT_EQ(o.err, "brimoc: ended at END, line 4, after 0.002500 s\n");
}

TEST_F(BrimocTrace, BadValuesAreUsageErrors) {
  const std::string program = file("p.bas", "B0 = 1\r\nEND\r\n");
  ASSERT_EQ(brimoc("build " + program + " -o p.img").status, 0);
  const struct {
    std::string args, says;
  } cases[] = {
      {program + " --steps 0", "--steps takes 1 to 1000000000, not '0'"},
      {program + " --steps x", "--steps takes 1 to 1000000000, not 'x'"},
      {program + " --break -1", "--break takes 1 to 65535, not '-1'"},
      {program + " --break 4", "--break 4: the text has 3 lines"},
      {"p.img --break 1", "--break needs BASIC source, and the file is an image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = brimoc("run " + c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "brimoc run: " + c.says);
  }
}

}  // namespace
}  // namespace brimo
