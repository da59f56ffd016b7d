// brimoc run --vcd, --gtkw and --csv: small programs give the edges and
// values their instructions stand for (PWM's pulses and charge, SOUND's
// square wave, SEROUT's bits at two rates and in an open mode, SERIN's,
// a scheduled press seen from its moment, LINE and the DEBUG records); the
// blink example follows its pauses and its records; the trace reads as a
// strict Value Change Dump; a waveform too dense for the trace is said to
// be left out; the save file names every signal of the trace in its group;
// bad values are usage errors; a fault names its line.
#include "tools/brimoc_vcd.hh"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "simulator/interpreter.hh"
#include "simulator/wire_module.hh"
#include "tools/brimoc_fixture.hh"
#include "tools/vcd_reader.hh"

namespace brimo {
namespace {

using test::read_vcd;
using test::Vcd;
using test::VcdChange;

constexpr uint64_t kUs = 1000;
// A DEBUG record holds the program for its burst: the sync run, the marker
// and 32 bytes, ten bits each.
constexpr uint64_t kRecordBurstNs = (20 + 1 + 32) * 10 * sim::WireModuleConfig{}.bit_ns;
constexpr uint64_t kBaseUs = sim::kBaseInstructionNs / kUs;

// The example's path, quoted for the shell.
std::string example(const std::string& name) {
  std::string quoted(1, '\'');
  quoted += BRIMO_SOURCE_DIR "/examples/";
  quoted += name;
  quoted += '\'';
  return quoted;
}

// A signal's changes with integers in decimal, the first its value at 0.
std::vector<VcdChange> changes(const Vcd& vcd, const std::string& name) {
  std::vector<VcdChange> out = vcd.var(name).changes;
  if (vcd.var(name).type == "integer")
    for (VcdChange& c : out)
      if (c.value != "x" && c.value != "z") c.value = std::to_string(Vcd::number(c.value));
  return out;
}

// A one-bit signal that starts at `first` and changes at each time given.
std::vector<VcdChange> toggles(char first, const std::vector<uint64_t>& times) {
  std::vector<VcdChange> out = {{0, std::string(1, first)}};
  char level = first;
  for (uint64_t t : times) {
    level = level == '0' ? '1' : '0';
    out.push_back({t, std::string(1, level)});
  }
  return out;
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

struct WaveCase {
  const char* name;
  const char* source;
  const char* options;
  std::map<std::string, std::vector<VcdChange>> expected;
};

// Every instruction begins 0.25 ms after the one before; a waveform once
// its instruction's own 0.25 ms have passed.
const WaveCase kWaveCases[] = {
    // Each 5 ms cycle high for 64/255 of it (1.2549 ms); the charge closes
    // 1 - e^-0.5 of the gap to 1255 mV a cycle; then an input.
    {"PwmPulsesAndCharges",
     "PWM 3, 64, 2\r\n",
     "",
     {{"PIN3", toggles('0', {250, 1504, 5250, 6504})},
      {"DIR3", {{0, "1"}, {10250, "0"}}},
      {"CHARGE3", {{0, "0"}, {5250, "494"}, {10250, "793"}}}}},
    // Note 120: 400 us high, 400 us low, for 12 ms; the pin left low.
    {"SoundIsASquareWave",
     "SOUND 4, (120, 1)\r\n",
     "",
     {{"PIN4", toggles('0', {250,  650,  1050, 1450, 1850, 2250,  2650,  3050,  3450,  3850,
                             4250, 4650, 5050, 5450, 5850, 6250,  6650,  7050,  7450,  7850,
                             8250, 8650, 9050, 9450, 9850, 10250, 10650, 11050, 11450, 11850})},
      {"DIR4", {{0, "1"}}},
      {"NOTE4", {{0, "z"}, {250, "120"}, {12250, "z"}}}}},
    // "A" (0x41) at 2400 bit/s, true: idle high, the start bit low, data
    // 1000 0010 least significant first, the stop bit high; a bit 416.67 us.
    {"SeroutTrueAt2400",
     "SEROUT 6, T2400, (\"A\")\r\n",
     "",
     {{"PIN6", toggles('1', {250, 666, 1083, 3166, 3583, 4000})},
      {"DIR6", {{0, "1"}}},
      {"TX6", {{0, "z"}, {250, "65"}, {4000, "z"}}}}},
    // Inverted at 1200 bit/s: every level the other way, a bit 833.33 us.
    {"SeroutInvertedAt1200",
     "SEROUT 6, N1200, (\"A\")\r\n",
     "",
     {{"PIN6", toggles('0', {250, 1083, 1916, 6083, 6916, 7750})},
      {"TX6", {{0, "z"}, {250, "65"}, {7750, "z"}}}}},
    // Open true drives only the 0 bits; between them the pin is an input
    // that the pull-up (--pin 6=1) holds high.
    {"SeroutOpenDrivesOnlyItsZeros",
     "SEROUT 6, OT2400, (\"A\")\r\n",
     "--pin 6=1",
     {{"PIN6", toggles('1', {250, 666, 1083, 3166, 3583, 4000})},
      {"DIR6", toggles('0', {250, 666, 1083, 3166, 3583, 4000})}}},
    // The byte arrives on the input as it is read, on a line that idles
    // high.
    {"SerinReceivesItsBits",
     "SERIN 2, T2400, B0\r\n",
     "--serin A --pin 2=1",
     {{"PIN2", toggles('1', {250, 666, 1083, 3166, 3583, 4000})},
      {"DIR2", {{0, "0"}}},
      {"RX2", {{0, "z"}, {250, "65"}, {4000, "z"}}}}},
    // Pressed from the start: the first BUTTON sees it.
    {"APressAtTheStartIsSeenAtOnce",
     "loop: BUTTON 7, 0, 255, 0, B2, 1, pressed\r\nGOTO loop\r\npressed: HIGH 0\r\n",
     "--pin 7=1 --pin 7=0@0",
     {{"PIN7", {{0, "0"}}}, {"PIN0", toggles('0', {250})}}},
    // Pressed at 0.5 s, when a BUTTON begins (every 0.5 ms): that one sees it.
    {"APressIsSeenByTheInstructionAtItsMoment",
     "loop: BUTTON 7, 0, 255, 0, B2, 1, pressed\r\nGOTO loop\r\npressed: HIGH 0\r\n",
     "--pin 7=1 --pin 7=0@0.5",
     {{"PIN7", toggles('1', {500'000})}, {"PIN0", toggles('0', {500'250})}}},
    // Each instruction sets its pin up as it begins, after a PAUSE of 1 ms
    // here: PWM makes it an output for its cycles (duty 255: high
    // throughout) and an input again, SOUND a low output (a silence of
    // 12 ms), SEROUT an output idling at its mark (T: high), and an open
    // inverted mode drives only the start bit (high), leaving the pin an
    // input for the 1 bits and after.
    {"InstructionsSetTheirPinsDirections",
     "PAUSE 1\r\nPWM 3, 255, 1\r\nSOUND 4, (0, 1)\r\nSEROUT 6, T2400, (0)\r\n"
     "SEROUT 5, ON2400, (255)\r\n",
     "",
     {{"DIR3", toggles('0', {1250, 6500})},
      {"PIN3", toggles('0', {1500, 6500})},
      {"DIR4", toggles('0', {6500})},
      {"PIN4", {{0, "0"}}},
      {"DIR6", toggles('0', {18750})},
      {"PIN6", toggles('0', {18750, 19000, 22750})},
      {"DIR5", toggles('0', {23416, 23833})},
      {"PIN5", toggles('0', {23416, 23833})}}},
    // The statement being run, and the DEBUG record holding the program as
    // long as it takes on the cable.
    {"LineAndDebugRecords",
     "HIGH 0\r\nDEBUG B0\r\nLOW 0\r\n",
     "",
     {{"LINE",
       {{0, "1"},
        {250, "2"},
        {(500 * kUs + kRecordBurstNs) / kUs, "3"},
        {(750 * kUs + kRecordBurstNs) / kUs, "4"}}},
      {"DEBUG", {{250, "1"}}},
      {"DEBUG_COUNT", {{0, "0"}, {250, "1"}}},
      {"PIN0", toggles('1', {(500 * kUs + kRecordBurstNs) / kUs})}}},
};

class WaveTable : public BrimocVcd, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(WaveTable, GivesItsEdges) {
  const WaveCase& c = GetParam();
  const Vcd vcd = trace(file("wave.bas", c.source) + " " + c.options + " --seconds 1");
  ASSERT_EQ(vcd.error, "");
  for (const auto& [name, expected] : c.expected) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(vcd.has(name));
    EXPECT_EQ(changes(vcd, name), expected);
  }
  // The trace ends where brimoc says the run did: at its END, or when its
  // second was up.
  const size_t after = outcome.err.rfind("after ");
  ASSERT_NE(after, std::string::npos) << outcome.err;
  EXPECT_EQ(vcd.end_time, uint64_t(std::llround(std::stod(outcome.err.substr(after + 6)) * 1e6)))
      << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, WaveTable, ::testing::ValuesIn(kWaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrimocVcd, BlinkFollowsItsPauses) {
  const Vcd vcd = trace(example("blink.bas") + " --seconds 3");
  ASSERT_EQ(vcd.error, "");
  EXPECT_EQ(vcd.timescale, "1 us");
  // The pins and directions, the line and the records; no pot was read,
  // nothing was sent or played.
  std::vector<std::string> names;
  for (const std::string kind : {"PIN", "DIR"})
    for (int pin = 0; pin < 8; ++pin) names.push_back(kind + char('0' + pin));
  for (const char* more : {"LINE", "DEBUG", "DEBUG_COUNT"}) names.push_back(more);
  EXPECT_EQ(vcd.order, names);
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
  // Each record where its DEBUG begins, counted.
  const std::vector<uint64_t> records = vcd.edges("DEBUG");
  ASSERT_GE(records.size(), 8u);
  EXPECT_EQ(records[0], 3 * kBaseUs + 200'000u);
  EXPECT_EQ(vcd.at("DEBUG_COUNT", records[7]), "1000");
  EXPECT_EQ(vcd.at("LINE", records[0]), "1101");  // line 13
  // Pin 0 became an output with the first HIGH and stayed one.
  EXPECT_EQ(changes(vcd, "DIR0"), toggles('0', {250}));
  // The trace runs to the end of the three seconds of module time.
  EXPECT_EQ(vcd.end_time, 3'000'000u);
}

TEST_F(BrimocVcd, AScheduledPressIsSeenByTheButtonExample) {
  // Released from the start, pressed for a tenth of a second at 0.5 s:
  // shorter than the auto-repeat's delay, so one press.
  const Vcd vcd = trace(example("button.bas") + " --pin 7=1@0.5 --pin 7=0@0.6 --seconds 1");
  EXPECT_EQ(outcome.out, "1 1\n");
  ASSERT_EQ(vcd.error, "");
  EXPECT_EQ(changes(vcd, "PIN7"), toggles('0', {500'000, 600'000}));
  // The LED toggles once, within a poll (the BUTTON, a PAUSE 10, the GOTO)
  // of the press.
  const std::vector<uint64_t> led = vcd.edges("PIN0", "1");
  ASSERT_EQ(led.size(), 1u);
  EXPECT_GE(led[0], 500'000u);
  EXPECT_LT(led[0], 500'000u + 11'000u);
  EXPECT_TRUE(vcd.edges("PIN0", "0").empty());
}

TEST_F(BrimocVcd, PotsHoldTheirLastReading) {
  const std::string program = file("pots.bas",
                                   "OUTPUT 4\r\n"
                                   "POT 2, 100, B0\r\n"
                                   "POT 2, 100, B0\r\n"
                                   "PAUSE 100\r\n"
                                   "POT 2, 100, B0\r\n"
                                   "POT 5, 100, B0\r\n"
                                   "INPUT 4\r\n"
                                   "PULSOUT 3, 50\r\n");
  const Vcd vcd = trace(program + " --pot 2=600 --pot 5=77 --seconds 1");
  ASSERT_EQ(vcd.error, "");
  // Only the pots read; nothing before the first reading, then the reading,
  // a change only when it changes.
  EXPECT_FALSE(vcd.has("POT0"));
  EXPECT_EQ(changes(vcd, "POT2"), (std::vector<VcdChange>{{0, "z"}, {250, "600"}}));
  EXPECT_EQ(changes(vcd, "POT5"), (std::vector<VcdChange>{{0, "z"}, {101'250, "77"}}));
  EXPECT_EQ(changes(vcd, "DIR4"), toggles('1', {101'500}));
  // PULSOUT inverts its pin for 50 units of 10 us. Pin 3 is an input, so
  // only its latch moves: the pin shows the outside level throughout.
  EXPECT_EQ(vcd.var("PIN3").changes.size(), 1u);
}

TEST_F(BrimocVcd, PulsoutOnAnOutputIsAPulse) {
  const Vcd vcd = trace(file("pulse.bas", "LOW 3\r\nPULSOUT 3, 50\r\nHIGH 3\r\n") + " --seconds 1");
  ASSERT_EQ(vcd.error, "");
  EXPECT_EQ(changes(vcd, "PIN3"), toggles('0', {250, 750, 1000}));
}

TEST_F(BrimocVcd, AnImageNamesItsStatementsByAddress) {
  const std::string source = file("p.bas", "HIGH 0\r\nLOW 0\r\n");
  ASSERT_EQ(brimoc("build " + source + " -o p.img").status, 0);
  const Vcd vcd = trace("p.img");
  ASSERT_EQ(vcd.error, "");
  EXPECT_FALSE(vcd.has("LINE"));
  EXPECT_EQ(changes(vcd, "ADDRESS"), (std::vector<VcdChange>{{0, "19"}, {250, "28"}, {500, "37"}}));
}

// The trace on its own, fed what a module would tell it, with room for
// only a few edges.
TEST(VcdTraceEdges, ADenseWaveformIsSaidToBeLeftOut) {
  sim::Surroundings around;
  brimoc::VcdTrace trace(around, "test", nullptr, 5);
  trace.pins_driven(0, 0, 0x10);
  trace.statement_began(0, 19, image::Instruction::Sound);
  const std::array<sim::SoundNote, 1> notes = {{{120, 1}}};
  sim::Waveform wave;
  wave.kind = sim::WaveKind::Sound;
  wave.pin = 4;
  wave.start_ns = 250'000;
  wave.notes = notes;
  trace.pin_wave(wave);
  trace.statement_began(12'250'000, 40, image::Instruction::End);
  const Vcd vcd = read_vcd(trace.finish(13'000'000));
  ASSERT_EQ(vcd.error, "");
  // Five edges drawn, the rest of the note as x; the note itself still
  // shown, and when the edges were left out from.
  EXPECT_EQ(changes(vcd, "PIN4"), (std::vector<VcdChange>{{0, "0"},
                                                          {250, "1"},
                                                          {650, "0"},
                                                          {1050, "1"},
                                                          {1450, "0"},
                                                          {1850, "1"},
                                                          {2250, "x"},
                                                          {12250, "0"}}));
  EXPECT_EQ(changes(vcd, "EDGES_OMITTED"), toggles('0', {2250}));
  EXPECT_EQ(changes(vcd, "NOTE4"), (std::vector<VcdChange>{{0, "z"}, {250, "120"}, {12250, "z"}}));
  ASSERT_EQ(vcd.comments.size(), 1u);
  EXPECT_EQ(vcd.comments[0].first, 2250u);
  EXPECT_NE(vcd.comments[0].second.find("leaves out the edges"), std::string::npos);
  EXPECT_EQ(trace.edges_omitted_from_us(), 2250u);
}

TEST_F(BrimocVcd, TheSaveFileShowsEveryTraceSignalInItsGroup) {
  const std::string program = file("all.bas",
                                   "SOUND 1, (100, 1)\r\nPWM 2, 10, 1\r\nPOT 3, 1, B0\r\n"
                                   "SEROUT 4, T1200, (\"x\")\r\nDEBUG B0\r\n");
  const Outcome o =
      brimoc("run " + program + " --pot 3=5 --vcd sub/t.vcd --gtkw t.gtkw --seconds 1");
  ASSERT_EQ(o.status, 2);  // sub/ is not there
  fs::create_directory(dir / "sub");
  ASSERT_EQ(
      brimoc("run " + program + " --pot 3=5 --vcd sub/t.vcd --gtkw t.gtkw --seconds 1").status, 0);
  const Vcd vcd = read_vcd(read(dir / "sub/t.vcd"));
  ASSERT_EQ(vcd.error, "");
  const std::string save = read(dir / "t.gtkw");
  // The trace beside the save file, the whole second in view.
  EXPECT_NE(save.find("[dumpfile] \"sub/t.vcd\"\n"), std::string::npos) << save;
  EXPECT_NE(save.find("[timestart] 0\n"), std::string::npos);
  // Every signal once, inside its group; LINE in decimal, the serial byte
  // as a character, the charge as a curve.
  std::map<std::string, std::string> group_of;
  std::map<std::string, std::string> flags_of;
  std::string group, flags, last;
  int stretch_rows = 0;
  std::istringstream lines(save);
  for (std::string line; std::getline(lines, line);) {
    if (line[0] == '@') flags = line.substr(1);
    // A lone "-" is a blank row that gives the curve above it more height.
    if (line == "-") {
      EXPECT_EQ(flags, "20200");
      EXPECT_EQ(last, "module.CHARGE2");
      ++stretch_rows;
      continue;
    }
    if (line[0] != '@') last = line;
    if (line[0] == '-') group = group.empty() ? line.substr(1) : "";
    if (line.rfind("module.", 0) == 0) {
      EXPECT_FALSE(group.empty()) << line;
      EXPECT_EQ(group_of.count(line.substr(7)), 0u) << line;
      group_of[line.substr(7)] = group;
      flags_of[line.substr(7)] = flags;
    }
  }
  EXPECT_EQ(group_of.size(), vcd.order.size());
  for (const std::string& name : vcd.order) EXPECT_EQ(group_of.count(name), 1u) << name;
  EXPECT_EQ(group_of["PIN1"], "Pins");
  EXPECT_EQ(group_of["DIR1"], "Directions");
  EXPECT_EQ(group_of["LINE"], "Program");
  EXPECT_EQ(group_of["POT3"], "Pots");
  EXPECT_EQ(flags_of["LINE"], "24");
  EXPECT_EQ(flags_of["TX4"], "820");
  EXPECT_EQ(flags_of["CHARGE2"], "8024");
  EXPECT_EQ(stretch_rows, 2);
  // Every row (6 groups of 2 lines, the signals and the curve's 2 more)
  // would take 1021 pixels below the menus: the window is as tall as a
  // common screen allows.
  EXPECT_NE(save.find("[size] 1200 1000\n"), std::string::npos) << save;
}

TEST_F(BrimocVcd, TheCsvHoldsEveryDebugValue) {
  const std::string program = file("csv.bas",
                                   "SYMBOL count = B2\r\n"
                                   "again: count = count + 1\r\n"
                                   "DEBUG count, $W3, #count, #B4\r\n"
                                   "IF count < 2 THEN again\r\n");
  const Outcome o = brimoc("run " + program + " --csv values.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  // Each statement's variables once a record, at its DEBUG's time: the
  // second DEBUG follows the first's record, the IF and the count.
  char second[16];
  std::snprintf(
      second, sizeof second, "0.%06llu",
      static_cast<unsigned long long>((4 * sim::kBaseInstructionNs + kRecordBurstNs) / kUs));
  const std::string at = second;
  EXPECT_EQ(read(dir / "values.csv"),
            "time,name,value\n"
            "0.000250,COUNT,1\n0.000250,W3,0\n0.000250,B4,0\n" +
                at + ",COUNT,2\n" + at + ",W3,0\n" + at + ",B4,0\n");
}

TEST_F(BrimocVcd, BadValuesAreUsageErrors) {
  const std::string program = file("p.bas", "END\r\n");
  for (const char* args : {"--pin 7=0@", "--pin 7=0@x", "--pin 7=0@-1", "--pin 7=0@3601",
                           "--pin 7=2@1", "--pin 7=@1", "--pin 8=0@1", "--pin 7=0@1s", "--vcd ''",
                           "--vcd", "--gtkw t.gtkw", "--csv ''", "--vcd t.vcd --gtkw"}) {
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
