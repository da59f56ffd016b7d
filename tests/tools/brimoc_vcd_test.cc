// brimoc run --vcd and --pin PIN=LEVEL@SECONDS: the trace of the blink
// example holds the periods its PAUSEs, its instructions and its DEBUG
// records imply; a press scheduled for the button example is seen by it and
// lands in the trace at its moment; directions and pot readings are traced,
// changes only; the trace reads as a strict Value Change Dump; bad values
// are usage errors; a fault names its line.
#include <gtest/gtest.h>

#include "simulator/interpreter.hh"
#include "simulator/wire_module.hh"
#include "tools/brimoc_fixture.hh"
#include "tools/vcd_reader.hh"

namespace brimo {
namespace {

using test::read_vcd;
using test::Vcd;

constexpr uint64_t kUs = 1000;
// A DEBUG record holds the program for its burst: the sync run, the marker
// and 32 bytes, ten bits each.
constexpr uint64_t kRecordBurstNs = (20 + 1 + 32) * 10 * sim::WireModuleConfig{}.bit_ns;

// The example's path, quoted for the shell.
std::string example(const std::string& name) {
  std::string quoted(1, '\'');
  quoted += BRIMO_SOURCE_DIR "/examples/";
  quoted += name;
  quoted += '\'';
  return quoted;
}

struct BrimocVcd : BrimocFixture {
  Vcd trace(const std::string& args) {
    Outcome o = brimoc("run " + args + " --vcd trace.vcd");
    EXPECT_TRUE(o.status == 0 || o.status == 4) << o.err;  // at END, or the time ran out
    outcome = o;
    Vcd vcd = read_vcd(read(dir / "trace.vcd"));
    EXPECT_EQ(vcd.error, "");
    return vcd;
  }
  Outcome outcome;
};

TEST_F(BrimocVcd, BlinkFollowsItsPauses) {
  const Vcd vcd = trace(example("blink.bas") + " --seconds 3");
  ASSERT_EQ(vcd.error, "");
  EXPECT_EQ(vcd.timescale, "1 us");
  for (int pin = 0; pin < 8; ++pin) {
    for (const std::string kind : {"PIN", "DIR", "POT"}) {
      const std::string name = kind + char('0' + pin);
      ASSERT_TRUE(vcd.id_of.count(name)) << name;
      EXPECT_EQ(vcd.var(name).width, kind == "POT" ? 16 : 1) << name;
    }
  }
  // HIGH, PAUSE 200, DEBUG and its record, LOW: the LED is on for the pause,
  // three instructions and a record; off for the pause, five instructions
  // (LOW, PAUSE, DEBUG, GOTO, the count) and a record.
  const uint64_t on_us = (200'000 * kUs + 3 * sim::kBaseInstructionNs + kRecordBurstNs) / kUs;
  const uint64_t off_us = (200'000 * kUs + 5 * sim::kBaseInstructionNs + kRecordBurstNs) / kUs;
  const std::vector<uint64_t> rises = vcd.edges("PIN0", "1");
  const std::vector<uint64_t> falls = vcd.edges("PIN0", "0");
  ASSERT_GE(rises.size(), 4u);
  ASSERT_GE(falls.size(), 4u);
  EXPECT_EQ(rises[0], 250u);  // after the count's assignment
  for (size_t i = 0; i + 1 < rises.size() && i < falls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(double(falls[i] - rises[i]), double(on_us), 1.0);
    EXPECT_NEAR(double(rises[i + 1] - falls[i]), double(off_us), 1.0);
  }
  // Pin 0 became an output with the first HIGH and stayed one; nothing else
  // moved, and no pot was read.
  EXPECT_EQ(vcd.var("DIR0").changes.size(), 2u);
  EXPECT_EQ(vcd.var("DIR0").changes[1].time, 250u);
  for (int pin = 1; pin < 8; ++pin) {
    EXPECT_EQ(vcd.var("PIN" + std::to_string(pin)).changes.size(), 1u);
    EXPECT_EQ(vcd.var("DIR" + std::to_string(pin)).changes.size(), 1u);
  }
  EXPECT_EQ(vcd.var("POT0").changes.size(), 1u);
  EXPECT_EQ(vcd.var("POT0").changes[0].value, "x");
  // The trace runs to the end of the three seconds of module time.
  EXPECT_EQ(vcd.end_time, 3'000'000u);
}

TEST_F(BrimocVcd, AScheduledPressIsSeenByTheButtonExample) {
  // Released from the start, pressed for a tenth of a second at 0.5 s:
  // shorter than the auto-repeat's delay, so one press.
  const Vcd vcd = trace(example("button.bas") + " --pin 7=1@0.5 --pin 7=0@0.6 --seconds 1");
  EXPECT_EQ(outcome.out, "1 1\n");
  ASSERT_EQ(vcd.error, "");
  EXPECT_EQ(vcd.var("PIN7").changes[0].value, "0");
  EXPECT_EQ(vcd.edges("PIN7", "1"), std::vector<uint64_t>{500'000});
  EXPECT_EQ(vcd.edges("PIN7", "0"), std::vector<uint64_t>{600'000});
  // The LED toggles once, within a poll (the BUTTON, a PAUSE 10, the GOTO)
  // of the press.
  const std::vector<uint64_t> led = vcd.edges("PIN0", "1");
  ASSERT_EQ(led.size(), 1u);
  EXPECT_GE(led[0], 500'000u);
  EXPECT_LT(led[0], 500'000u + 11'000u);
  EXPECT_TRUE(vcd.edges("PIN0", "0").empty());
}

TEST_F(BrimocVcd, PotReadingsAndDirectionsChangesOnly) {
  const std::string program = file("pots.bas",
                                   "OUTPUT 4\r\n"
                                   "POT 2, 100, B0\r\n"
                                   "POT 2, 100, B0\r\n"
                                   "PAUSE 100\r\n"
                                   "POT 2, 100, B0\r\n"
                                   "POT 5, 100, B0\r\n"
                                   "INPUT 4\r\n"
                                   "PULSOUT 3, 50\r\n");
  const Vcd vcd = trace(program + " --pot 2=600 --seconds 1");
  ASSERT_EQ(vcd.error, "");
  // Pin 2's fixed pot: read three times, one value (600); pin 5's sweeping
  // one read once.
  const auto& pot2 = vcd.var("POT2").changes;
  ASSERT_EQ(pot2.size(), 2u);
  EXPECT_EQ(pot2[1].time, 250u);
  EXPECT_EQ(pot2[1].value, "1001011000");
  const auto& pot5 = vcd.var("POT5").changes;
  ASSERT_EQ(pot5.size(), 2u);
  EXPECT_EQ(pot5[1].time, 101'250u);
  EXPECT_NE(pot5[1].value, "x");
  EXPECT_EQ(vcd.edges("DIR4", "1"), std::vector<uint64_t>{0});
  EXPECT_EQ(vcd.edges("DIR4", "0"), std::vector<uint64_t>{101'500});
  // PULSOUT inverts its pin for 50 units of 10 us. Pin 3 is an input, so
  // only its latch moves: the pin shows the outside level throughout.
  EXPECT_EQ(vcd.var("PIN3").changes.size(), 1u);
}

TEST_F(BrimocVcd, PulsoutOnAnOutputIsAPulse) {
  const Vcd vcd = trace(file("pulse.bas", "LOW 3\r\nPULSOUT 3, 50\r\nHIGH 3\r\n") + " --seconds 1");
  ASSERT_EQ(vcd.error, "");
  EXPECT_EQ(vcd.edges("PIN3", "1"), (std::vector<uint64_t>{250, 1000}));
  EXPECT_EQ(vcd.edges("PIN3", "0"), std::vector<uint64_t>{750});
}

TEST_F(BrimocVcd, BadValuesAreUsageErrors) {
  const std::string program = file("p.bas", "END\r\n");
  for (const char* args :
       {"--pin 7=0@", "--pin 7=0@x", "--pin 7=0@-1", "--pin 7=0@3601", "--pin 7=2@1", "--pin 7=@1",
        "--pin 8=0@1", "--pin 7=0@1s", "--vcd ''", "--vcd"}) {
    SCOPED_TRACE(args);
    const Outcome o = brimoc("run " + program + " " + args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("usage: brimoc run"), std::string::npos) << o.err;
  }
  EXPECT_EQ(brimoc("run " + program + " --pin 7=0@0 --pin 7=1@3600").status, 0);
}

TEST_F(BrimocVcd, AFaultNamesItsLineAndAnImageItsBit) {
  const std::string source = file("fault.bas", "B0 = 1\r\n\r\nDEBUG B0\r\nRETURN\r\n");
  Outcome o = brimoc("run " + source);
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err, "brimoc: the module stopped at line 4 (bit 55): RETURN without GOSUB\n");
  ASSERT_EQ(brimoc("build " + source + " -o fault.img").status, 0);
  o = brimoc("run fault.img");
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err, "brimoc: the module stopped at bit 55: RETURN without GOSUB\n");
}

TEST_F(BrimocVcd, AnUnwritableTraceIsReported) {
  const Outcome o = brimoc("run " + file("p.bas", "END\r\n") + " --vcd no/such/dir/t.vcd");
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("cannot write no/such/dir/t.vcd"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace brimo
