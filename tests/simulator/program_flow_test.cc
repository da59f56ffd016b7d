// The simulated module over several instructions: GOSUB nesting, BUTTON's
// debounce, serial lines, DEBUG records, running in virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/image_builder.hh"
#include "simulator/interpreter.hh"

namespace brimo::sim {
namespace {

using test::ImageBuilder;
using I = image::Instruction;
namespace var = test::var;

Surroundings quiet() {
  Surroundings s;
  for (PotSource& p : s.pots) p = {PotSource::Kind::Fixed, 0};
  return s;
}

void let(ImageBuilder& p, uint8_t dest, uint16_t value) {
  p.op(I::Let).k(value).var(dest).bits(4, 1).bits(1, 0);
}
void increment(ImageBuilder& p, uint8_t dest) {
  p.op(I::Let).k(1).var(dest).bits(4, 3).bits(1, 0);
}

struct Module {
  Eeprom eeprom;
  Surroundings s = quiet();
  Interpreter m{s};
  explicit Module(const image::Bytes& image) : eeprom(eeprom_from_image(image)) {
    m.start(eeprom, 0);
  }
};

// Nested subroutines four deep return in turn; a fifth nested GOSUB finds
// the four-entry stack full and stops the module there.
TEST(Gosub, FourNestedReturnAndTheFifthIsAFaultAtIt) {
  for (int depth : {4, 5}) {
    ImageBuilder p;
    uint16_t label = p.gosub_forward();
    let(p, var::b(1), 99);
    p.op(I::End);
    for (int level = 1; level <= depth; ++level) {
      p.patch(label, 11, p.here());
      if (level < depth) {
        label = p.gosub_forward();
        increment(p, var::w(2));
      }
      p.op(I::Return);
    }
    Module r(p.finish());
    r.m.step(100);
    if (depth == 4) {
      EXPECT_EQ(r.m.state(), ProcessorState::Ended);
      EXPECT_EQ(r.m.read_variable(var::w(2)), 3);
      EXPECT_EQ(r.m.read_variable(var::b(1)), 99);
    } else {
      EXPECT_EQ(r.m.state(), ProcessorState::Faulted);
      EXPECT_STREQ(r.m.fault().reason, "GOSUB nested too deep");
      EXPECT_EQ(r.m.fault().address, r.m.pc());  // the fifth GOSUB, not run
      EXPECT_EQ(r.m.gosub_depth(), 4);
      EXPECT_EQ(r.m.read_variable(var::w(2)), 0);
    }
  }
}

TEST(Gosub, ReturnWithoutGosubNamesItsAddress) {
  ImageBuilder p;
  p.op(I::High).k(1).op(I::Return);
  Module r(p.finish());
  r.m.step(5);
  EXPECT_EQ(r.m.state(), ProcessorState::Faulted);
  EXPECT_EQ(r.m.fault().address, 19 + 9);
}

// BUTTON 0, 1, delay, rate, B2, 1, hit: each poll sets B3 to 1 when the press counts.
struct ButtonCase {
  std::string name;
  uint16_t delay, rate;
  std::string levels;   // pin 0 per poll
  std::string pressed;  // what each poll reports
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
  *os << c.name;
}

class ButtonPolls : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonPolls, DebounceAndRepeat) {
  const ButtonCase& c = GetParam();
  ImageBuilder p;
  const uint16_t top = p.here();
  p.op(I::Button).k(0).k(1).k(c.delay).k(c.rate).var(var::b(2)).k(1);
  const uint16_t hit = p.reserve(11);
  let(p, var::b(3), 0);
  p.op(I::Goto).addr(top);
  p.patch(hit, 11, p.here());
  let(p, var::b(3), 1);
  p.op(I::Goto).addr(top);
  Module r(p.finish());
  std::string seen;
  for (char level : c.levels) {
    r.s.levels = level == '1' ? 1 : 0;
    r.m.step(3);
    seen += char('0' + r.m.read_variable(var::b(3)));
  }
  EXPECT_EQ(seen, c.pressed);
}

INSTANTIATE_TEST_SUITE_P(
    Button, ButtonPolls,
    ::testing::Values(ButtonCase{"AutoRepeat", 3, 2, "0111111101", "0100101001"},
                      ButtonCase{"NoRepeatWithDelay0", 0, 2, "011110110", "010000100"},
                      ButtonCase{"ReleaseResets", 5, 1, "1101", "1001"}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST(Serial, SeroutSendsBytesAndDecimalText) {
  ImageBuilder p;
  let(p, var::w(0), 1234);
  p.op(I::Serout)
      .k(1)
      .k(4)
      .k(65)
      .bits(1, 0)
      .bits(1, 1)
      .v(var::w(0))
      .bits(1, 1)
      .bits(1, 1)
      .k(10)
      .bits(1, 0)
      .bits(1, 0);
  Module r(p.finish());
  std::string out;
  r.s.serial_out = [&](uint8_t b) { out += char(b); };
  r.m.step(2);
  EXPECT_EQ(out, "A1234\n");
  EXPECT_EQ(r.m.busy_until(), 2 * kBaseInstructionNs + 6 * (10'000'000'000ull / 2400));
}

TEST(Serial, SerinMatchesQualifiersThenReadsVariables) {
  ImageBuilder p;
  // SERIN 0, N2400, ("A", "B"), #W0, B2
  p.op(I::Serin).k(0).k(4).bits(1, 1).k('A');
  const uint16_t restart = p.reserve(11);
  p.patch(restart, 11, p.here());
  p.bits(1, 1).k('B').bits(1, 0);
  p.bits(1, 1).bits(1, 1).var(var::w(0)).bits(1, 1).bits(1, 0).var(var::b(2)).bits(1, 0);
  let(p, var::b(3), 7);
  p.op(I::Serin).k(0).k(4).bits(1, 0).bits(1, 0).var(var::b(4)).bits(1, 0);
  let(p, var::b(5), 8);
  Module r(p.finish());
  const std::string in = "xAAB 123 Z";
  ASSERT_TRUE(r.s.set_serial_input(reinterpret_cast<const uint8_t*>(in.data()), int(in.size())));
  r.m.step(10);
  EXPECT_EQ(r.m.read_variable(var::w(0)), 123);
  EXPECT_EQ(r.m.read_variable(var::b(2)), 'Z');
  EXPECT_EQ(r.m.read_variable(var::b(3)), 7);
  // The second SERIN waits for input that never comes.
  EXPECT_EQ(r.m.state(), ProcessorState::WaitingSerial);
  EXPECT_EQ(r.m.read_variable(var::b(5)), 0);
  uint64_t now = 0;
  EXPECT_FALSE(r.m.run(now, 5'000'000'000ull));
  EXPECT_EQ(now, 5'000'000'000ull);
  EXPECT_EQ(r.m.read_variable(var::b(5)), 0);
}

TEST(Debug, RecordCarriesPinsKeyMeasurementAndRam) {
  ImageBuilder p;
  p.op(I::High).k(1);
  p.op(I::Low).k(2);
  let(p, var::b(0), 7);
  let(p, var::w(6), 0x1234);
  p.op(I::Pot).k(5).k(0).var(var::b(1));
  const uint16_t debug_at = p.here();
  p.debug();
  Module r(p.finish());
  r.s.levels = 0x84;  // pin 2's outside level does not show: it is an output
  r.s.pots[5] = {PotSource::Kind::Fixed, 1000};
  std::optional<RecordBytes> rec = r.m.step(100);
  ASSERT_TRUE(rec);
  RecordBytes want{};
  want[6] = 0x82;  // pin 1 high, pin 2 low (outputs), pin 7 high (input)
  const uint16_t key = uint16_t(debug_at + 5 + 11);
  want[8] = uint8_t(key);
  want[9] = uint8_t(key >> 8);
  want[10] = 1000 & 0xFF;
  want[11] = 1000 >> 8;
  want[16] = 0x82;
  want[17] = 0x06;
  want[18] = 7;
  want[30] = 0x34;
  want[31] = 0x12;
  EXPECT_EQ(*rec, want);
  EXPECT_EQ(r.m.state(), ProcessorState::Running);
  r.m.step(100);
  EXPECT_EQ(r.m.state(), ProcessorState::Ended);
}

// The Pot tool's built-in program reads its pin from EEPROM address 0 and
// sends a record after every measurement.
TEST(PotToolProgram, SendsARecordAfterEveryMeasurement) {
  image::Bytes image{};
  const uint8_t code[] = {0x00, 0x0C, 0x6B, 0x05, 0xB1, 0x11, 0xD1,
                          0x44, 0x7E, 0x0A, 0x79, 0x05, 0xBF, 0xFF};
  std::copy(std::begin(code), std::end(code), image.begin());
  image[255] = 3;
  Module r(image);
  r.s.pots[3] = {PotSource::Kind::Sweep, 0};
  uint64_t now = 0;
  std::vector<uint16_t> measurements;
  for (int i = 0; i < 4; ++i) {
    std::optional<RecordBytes> rec = r.m.run(now, 60'000'000'000ull);
    ASSERT_TRUE(rec) << i;
    EXPECT_EQ((*rec)[8] | (*rec)[9] << 8,
              19 + 26 + 22 + 16);  // after READ, POT and the DEBUG's field
    EXPECT_EQ((*rec)[18], 3);      // B0, the pin
    measurements.push_back(uint16_t((*rec)[10] | (*rec)[11] << 8));
    EXPECT_EQ(measurements.back(), r.s.pot_reading(3, now - 2 * kBaseInstructionNs));
    now += 2'000'000'000;  // the record takes its time on the link
  }
  EXPECT_LT(measurements[0], measurements[1]);
  EXPECT_LT(measurements[1], measurements[2]);
  EXPECT_EQ(r.m.state(), ProcessorState::Running);
}

TEST(VirtualTime, RunStopsAtTheLimitAndResumes) {
  ImageBuilder p;
  const uint16_t top = p.here();
  p.op(I::Pause).k(100);
  p.debug();
  p.op(I::Goto).addr(top);
  Module r(p.finish());
  uint64_t now = 0;
  // Nothing is due before 100.5 ms.
  EXPECT_FALSE(r.m.run(now, 50'000'000));
  EXPECT_EQ(now, 50'000'000u);
  std::optional<RecordBytes> rec = r.m.run(now, 1'000'000'000);
  ASSERT_TRUE(rec);
  EXPECT_EQ(now, 100'500'000u);
  // The link held the module for 104 ms; the program goes on from there.
  now += 104'000'000;
  ASSERT_TRUE(r.m.run(now, 1'000'000'000));
  EXPECT_EQ(now, 100'500'000u + 104'000'000 + 250'000 + 100'500'000);
  r.m.stop();
  EXPECT_FALSE(r.m.run(now, 2'000'000'000));
  EXPECT_EQ(r.m.state(), ProcessorState::Idle);
}

}  // namespace
}  // namespace brimo::sim

namespace brimo::sim {
namespace {

// Arbitrary bytes as a program: the processor keeps to its EEPROM and RAM and
// ends each run in a state that says why it stopped.
TEST(ArbitraryImages, RunUntilTheyStopOrFault) {
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245 + 12345;
    return uint8_t(seed >> 16);
  };
  int faulted = 0;
  for (int n = 0; n < 200; ++n) {
    image::Bytes image{};
    for (uint8_t& b : image) b = next();
    Eeprom eeprom = eeprom_from_image(image);
    Surroundings s = quiet();
    Interpreter m(s);
    m.start(eeprom, 0);
    for (int k = 0; k < 20 && m.state() == ProcessorState::Running; ++k) m.step(500);
    if (m.state() == ProcessorState::Faulted) {
      ++faulted;
      EXPECT_LT(m.fault().address, image::kImageBits);
    }
  }
  EXPECT_GT(faulted, 0);
}

}  // namespace
}  // namespace brimo::sim
