// The simulated module's behaviour, one small program per case.
#include "simulator/interpreter.hh"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/image_builder.hh"

namespace brimo::sim {
namespace {

using test::ImageBuilder;
using I = image::Instruction;
namespace var = test::var;

// Expected times are written as sums: one kBase for each instruction executed, plus whatever time
// its operands ask for. HIGH followed by a PWM of 3 cycles, for example, is 2 * kBase + 15 * kMs.
// The base cost drops out where an edge of an outside waveform decides when the instruction ends.
constexpr uint64_t kBase = kBaseInstructionNs;
// Both factors are uint64_t, so sums that contain one of them are computed in 64 bits.
constexpr uint64_t kMs = kNsPerMs;

// One row of the table-driven suite: a program to encode, the world it runs in, how long to run
// it, and what must hold afterwards. Trailing members may be left out of an initialiser, so a row
// that names no state expects the processor to be still Running.
struct MachineCase {
  std::string name;
  // Appends instructions to an empty builder. It need not end with an END: the FOR cases have none
  // and still expect Ended.
  std::function<void(ImageBuilder&)> program;
  // Adjusts the quiet() defaults. Rows pass {} when the defaults will do, which leaves an empty
  // std::function that must be tested before it is called.
  std::function<void(Surroundings&)> surroundings;
  // The count handed to step(), in instructions. Rows that check time or Running give the exact
  // number of instructions; rows that end in Ended may give more than the program needs, since the
  // state and RAM must then stay as they are.
  uint64_t steps;
  std::vector<std::pair<uint8_t, uint16_t>> expect;  // variable code, value
  // A program that should stop or fault has to say so here, because the state is compared in every
  // row.
  ProcessorState state = ProcessorState::Running;
  // Absolute simulated time, not the duration of the last instruction.
  uint64_t time_ns = 0;  // when nonzero: when the next instruction begins
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// MachineCase. Without it a failing case would be printed as raw bytes, since the struct holds
// std::function members.
void PrintTo(const MachineCase& c, std::ostream* os) {
  *os << c.name;
}

// Fixed inputs unless a case says otherwise: pots at 0, all levels low.
Surroundings quiet() {
  // The remaining fields keep the defaults of Surroundings; a case overrides just what it needs on
  // top of this.
  Surroundings s;
  // Each pot gets a fixed reading, so a POT result depends on the case alone.
  for (PotSource& p : s.pots) p = {PotSource::Kind::Fixed, 0};
  return s;
}

// LET dest = a OP b, written in the plain form.
auto let2(uint8_t dest, uint16_t a, image::AssignOperator op, uint16_t b) {
  // Captures by value, because the returned lambda is called after let2 has returned and its
  // parameters are gone.
  return [=](ImageBuilder& p) {
    // The whole expression is one LET: a first operand, the destination, then pairs of operator
    // and operand. Operator 1 is the plain assignment of the first operand. The single bit after
    // each operator says whether another operand follows, so it is 1 after the assignment and 0
    // after op.
    p.op(I::Let).k(a).var(dest).bits(4, 1).bits(1, 1).k(b).bits(4, uint8_t(op)).bits(1, 0);
  };
}

// FOR B0 = start TO bound STEP [-]step, body W1 = W1 + 1, NEXT.
auto counted_loop(uint16_t start, uint16_t bound, uint16_t step, bool up) {
  // The loop runs on the byte B0 while W1 counts passes, so a case can tell the number of passes
  // from the final value of the loop variable. Captured by value, as in let2.
  return [=](ImageBuilder& p) {
    p.op(I::For).k(start).var(var::b(0));
    // Taken after FOR has been written, so that NEXT jumps back behind the initialisation. Taking
    // it earlier would reset B0 to start on each pass and the loop would not finish.
    const uint16_t body = p.here();
    // W1 = W1 + 1 in the destination-first form: the first operator is already the addition (3),
    // so the old value of the destination is its left side.
    p.op(I::Let).k(1).var(var::w(1)).bits(4, 3).bits(1, 0);
    // NEXT carries the step as a positive number and a separate direction bit, set when counting
    // up. The step is therefore never encoded as negative.
    p.op(I::Next).k(step).var(var::b(0)).bits(1, up);
    // The two limits change places with the direction. For a loop that starts on the right side of
    // its bound, this puts the upper limit first both times: 250 to 255 upwards writes 255, 250,
    // and 5 to 0 downwards writes 5, 0.
    if (up)
      p.k(bound).k(start);
    else
      p.k(start).k(bound);
    // The loop address comes last, after both limits. NEXT is the only user of body.
    p.addr(body);
  };
}

// Carries no state of its own; it is the name that ties the TEST_P body to the table of rows.
class MachineCases : public ::testing::TestWithParam<MachineCase> {};

// Runs one row from encoding to checks. The order matters in two places: the program is complete
// before finish() turns it into an image, and the surroundings are set up before the interpreter
// is built on them.
TEST_P(MachineCases, LeavesRamAndTime) {
  const MachineCase& c = GetParam();
  ImageBuilder b;
  c.program(b);
  Eeprom eeprom = eeprom_from_image(b.finish());
  // Declared before the interpreter, so it is also destroyed after it.
  Surroundings s = quiet();
  // Calling an empty std::function throws std::bad_function_call, and many rows leave this one
  // empty.
  if (c.surroundings) c.surroundings(s);
  Interpreter m(s);
  // Every expected time assumes this 0: the rows add up instruction times and waveform edges
  // without any offset.
  m.start(eeprom, 0);
  m.step(c.steps);
  // The code is widened to int for the message because a uint8_t would be streamed as a character.
  // EXPECT rather than ASSERT lets a row report all of its wrong variables in one run.
  for (auto [code, value] : c.expect)
    EXPECT_EQ(m.read_variable(code), value) << "variable code " << int(code);
  // Compared even when a row says nothing about it, so an unexpected fault shows up in rows that
  // only list variables.
  EXPECT_EQ(m.state(), c.state);
  // Zero means the row makes no claim about time, so most rows keep working when instruction
  // timing changes.
  if (c.time_ns != 0) {
    EXPECT_EQ(m.busy_until(), c.time_ns);
  }
}

using AO = image::AssignOperator;

// Expected bytes for pins and directions have one bit per pin, bit n for pin n, and a direction
// bit of 1 means output. The first row drives pin 11, which is 11 mod 8 = 3, hence 0x08 in both
// bytes.
INSTANTIATE_TEST_SUITE_P(Instructions, MachineCases,
                         ::testing::Values(MachineCase{"HighMakesAnOutputAt1",
                                                     [](ImageBuilder& p) { p.op(I::High).k(11); },
                                                     {},
                                                     1,
                                                     {{var::kPins, 0x08}, {var::kDirs, 0x08}}},
                                         MachineCase{"LowAfterHigh",
                                                     [](ImageBuilder& p) {
                                                       // LOW must change the level but keep the pin an
                                                       // output, so the direction bit for pin 2 (0x04)
                                                       // stays set.
                                                       p.op(I::High).k(2).op(I::Low).k(2);
                                                     },
                                                     {},
                                                     2,
                                                     {{var::pin(2), 0}, {var::kDirs, 0x04}}},
                                         MachineCase{"ToggleInvertsTheLevel",
                                                     [](ImageBuilder& p) {
                                                       // An odd number of toggles from a low level: 1, 0,
                                                       // 1. An even number would end at the starting level
                                                       // and could not be told from a TOGGLE that does
                                                       // nothing.
                                                       p.op(I::Toggle)
                                                           .k(5)
                                                           .op(I::Toggle)
                                                           .k(5)
                                                           .op(I::Toggle)
                                                           .k(5);
                                                     },
                                                     {},
                                                     3,
                                                     {{var::pin(5), 1}, {var::kDirs, 0x20}}},
                                         MachineCase{"ToggleOfAnInputStartsFromItsInputLevel",
                                                     [](ImageBuilder& p) { p.op(I::Toggle).k(1); },
                                                     [](Surroundings& s) { s.levels = 0x02; },
                                                     1,
                                                     {{var::pin(1), 0}, {var::kDirs, 0x02}}},
                                         MachineCase{"InputShowsTheOutsideLevel",
                                                     [](ImageBuilder& p) {
                                                       // Pin 3 was driven high before it became an input,
                                                       // yet 0x08 must not appear: once it is an input,
                                                       // what is read is the outside level, here high on
                                                       // pin 7 alone.
                                                       p.op(I::High).k(3).op(I::Input).k(3);
                                                     },
                                                     [](Surroundings& s) { s.levels = 0x80; },
                                                     2,
                                                     {{var::kPins, 0x80}, {var::kDirs, 0}}},
                                         MachineCase{"OutputShowsTheLatch",
                                                     [](ImageBuilder& p) {
                                                       // Writing the pins while they are still inputs sets
                                                       // their latches without showing in the value read
                                                       // back, since the outside levels are low.
                                                       p.op(I::Let)
                                                           .k(0xFF)
                                                           .var(var::kPins)
                                                           .bits(4, 1)
                                                           .bits(1, 0);
                                                       // Only now does one latch become visible. Pin 6
                                                       // reads 1 (0x40), while the other seven are still
                                                       // inputs and read the low outside level although
                                                       // their latches hold 1 too.
                                                       p.op(I::Output).k(6);
                                                     },
                                                     {},
                                                     2,
                                                     {{var::kPins, 0x40}, {var::kDirs, 0x40}}},
                                         MachineCase{"ReverseFlipsTheDirection",
                                                     [](ImageBuilder& p) {
                                                       // Pin 0 is reversed twice and is an input again; pin
                                                       // 1 is reversed once and stays an output, which
                                                       // leaves 0x02. Using two pins shows that a REVERSE
                                                       // touches only its own direction bit.
                                                       p.op(I::Reverse)
                                                           .k(0)
                                                           .op(I::Reverse)
                                                           .k(1)
                                                           .op(I::Reverse)
                                                           .k(0);
                                                     },
                                                     {},
                                                     3,
                                                     {{var::kDirs, 0x02}}},
                                         MachineCase{"PinNumbersAreTakenModulo8",
                                                     [](ImageBuilder& p) { p.op(I::High).k(9); },
                                                     {},
                                                     1,
                                                     {{var::kPort, 0x0202}}},
                                         MachineCase{"PwmLeavesAnInputAfterItsCycles",
                                                     [](ImageBuilder& p) {
                                                       // HIGH first makes pin 4 an output, so the expected
                                                       // direction of 0 must come from PWM itself. The 3
                                                       // cycles take 5 ms each, and the two instructions
                                                       // add a base time apiece.
                                                       p.op(I::High).k(4).op(I::Pwm).k(4).k(128).k(
                                                           3);
                                                     },
                                                     {},
                                                     2,
                                                     {{var::kDirs, 0}},
                                                     ProcessorState::Running,
                                                     2 * kBase + 15 * kMs},
                                         MachineCase{
                                             "PotScalesAndLimits",
                                             [](ImageBuilder& p) {
                                               // 1000 * 66 / 256 is about 257.8, too large for the
                                               // byte, so the expected result is the limit 255 and
                                               // not the wrapped value 1.
                                               p.op(I::Pot).k(2).k(66).var(var::b(0));
                                               // 500 * 66 / 256 is about 128.9 and the expected 128
                                               // shows that the fraction is dropped, not rounded.
                                               p.op(I::Pot).k(3).k(66).var(var::b(1));
                                               // Here the scale comes from B2, which the program
                                               // has not set, so the result is 0 although the pot
                                               // still reads 500.
                                               p.op(I::Pot).k(3).v(var::b(2)).var(var::b(3));
                                             },
                                             [](Surroundings& s) {
                                               // Both readings are fixed per pin, and the program
                                               // uses scale 66 for both, so the difference between
                                               // B0 and B1 comes from the pots alone.
                                               s.pots[2] = {PotSource::Kind::Fixed, 1000};
                                               s.pots[3] = {PotSource::Kind::Fixed, 500};
                                             },
                                             3,
                                             {{var::b(0), 255}, {var::b(1), 128}, {var::b(3), 0}}},
                                         MachineCase{
                                             "PulsoutTakesItsWidth",
                                             [](ImageBuilder& p) { p.op(I::Pulsout).k(1).k(300); },
                                             {},
                                             1,
                                             {{var::kDirs, 0}},
                                             ProcessorState::Running,
                                             kBase + 3 * kMs},
                                         MachineCase{"PulsinMeasuresTheNextPulse",
                                                     [](ImageBuilder& p) {
                                                       // Asks for a high pulse on pin 7. The wave is
                                                       // already high when the instruction starts, and that
                                                       // partial pulse must not be measured.
                                                       p.op(I::Pulsin).k(7).k(1).var(var::w(0));
                                                     },
                                                     [](Surroundings& s) {
                                                       // High time first, then low time, starting high at
                                                       // time 0. The period is 12.3 + 5 = 17.3 ms, so the
                                                       // next rising edge is at 17.3 ms and its pulse ends
                                                       // at 29.6 ms. At 10 us per unit, 12.3 ms is 1230
                                                       // units, and the instruction ends with the pulse.
                                                       s.waves[7] = {1230 * 10'000, 5 * kMs};
                                                     },
                                                     1,
                                                     {{var::w(0), 1230}},
                                                     ProcessorState::Running,
                                                     17300 * 1000 + 12300 * 1000},
                                         MachineCase{"PulsinOfALowPulse",
                                                     [](ImageBuilder& p) {
                                                       // The same instruction with 0 for the level, which
                                                       // asks for a low pulse.
                                                       p.op(I::Pulsin).k(7).k(0).var(var::w(0));
                                                     },
                                                     [](Surroundings& s) {
                                                       // High until 3 ms, then low until 5 ms. The low part
                                                       // is 2 ms, or 200 units, and the next instruction
                                                       // begins at the 5 ms edge.
                                                       s.waves[7] = {3 * kMs, 2 * kMs};
                                                     },
                                                     1,
                                                     {{var::w(0), 200}},
                                                     ProcessorState::Running,
                                                     5 * kMs},
                                         // A pulse that begins in time is measured to its
                                         // end, even when that lies past the limit.
                                         MachineCase{"PulsinWaitsForTheEndOfALatePulse",
                                                     [](ImageBuilder& p) {
                                                       // The limit applies separately to waiting for the
                                                       // first edge and to counting the pulse, so neither
                                                       // is cut short here.
                                                       p.op(I::Pulsin).k(7).k(0).var(var::w(0));
                                                     },
                                                     [](Surroundings& s) {
                                                       // The low pulse starts at 500 ms, inside the limit
                                                       // of 65535 units or about 655 ms, and ends at 800
                                                       // ms, beyond it. The result is the full 300 ms,
                                                       // 30000 units. A single limit over the whole
                                                       // instruction would have cut it off.
                                                       s.waves[7] = {500 * kMs, 300 * kMs};
                                                     },
                                                     1,
                                                     {{var::w(0), 30000}},
                                                     ProcessorState::Running,
                                                     800 * kMs},
                                         // A pulse too long to count stops the count at 65535.
                                         MachineCase{"PulsinCountsAtMost65535Units",
                                                     [](ImageBuilder& p) {
                                                       // The result has to fit a word, so the count must
                                                       // stop at 65535 and not wrap round.
                                                       p.op(I::Pulsin).k(7).k(0).var(var::w(0));
                                                     },
                                                     [](Surroundings& s) {
                                                       // The low pulse would last from 100 ms to 1000 ms,
                                                       // which is 90000 units. Counting starts at the 100
                                                       // ms edge, so the instruction finishes one limit
                                                       // after that edge and does not wait for the pulse to
                                                       // end.
                                                       s.waves[7] = {100 * kMs, 900 * kMs};
                                                     },
                                                     1,
                                                     {{var::w(0), 65535}},
                                                     ProcessorState::Running,
                                                     100 * kMs + kPulsinLimitNs},
                                         MachineCase{"PulsinGivesUpAfter65535Units",
                                                     [](ImageBuilder& p) {
                                                       // No wave is given, so no pulse ever begins. The
                                                       // result 0 marks this timeout and differs from the
                                                       // 65535 of a pulse that is too long. The waiting
                                                       // time counts from the end of the base time, hence
                                                       // kBase + kPulsinLimitNs.
                                                       p.op(I::Pulsin).k(7).k(1).var(var::w(0));
                                                     },
                                                     {},
                                                     1,
                                                     {{var::w(0), 0}},
                                                     ProcessorState::Running,
                                                     kBase + kPulsinLimitNs},
                                         MachineCase{"ForLoopEndsAt255InAByte",
                                                     counted_loop(250, 255, 1, true),
                                                     {},
                                                     100,
                                                     {{var::w(1), 6}, {var::b(0), 0}},
                                                     ProcessorState::Ended},
                                         MachineCase{"ForLoopCountsDownTo0",
                                                     counted_loop(5, 0, 1, false),
                                                     {},
                                                     100,
                                                     {{var::w(1), 6}, {var::b(0), 255}},
                                                     ProcessorState::Ended},
                                         MachineCase{"ForLoopWithStep",
                                                     counted_loop(1, 10, 3, true),
                                                     {},
                                                     100,
                                                     {{var::w(1), 4}, {var::b(0), 13}},
                                                     ProcessorState::Ended},
                                         MachineCase{"ForLoopStartingPastItsBoundRunsOnce",
                                                     counted_loop(20, 10, 1, true),
                                                     {},
                                                     100,
                                                     {{var::w(1), 1}, {var::b(0), 21}},
                                                     ProcessorState::Ended},
                                         MachineCase{"WriteThenReadTheEeprom",
                                                     [](ImageBuilder& p) {
                                                       // The value returned by begin_next has to be kept
                                                       // and handed to end_next once the operands are
                                                       // written. The variable is used again for the READ
                                                       // below.
                                                       uint16_t f = p.begin_next(I::Write);
                                                       // The address and the value are both larger than a
                                                       // byte: 300 mod 256 is 44 and the low byte of 0x1234
                                                       // is 0x34.
                                                       p.k(300).k(0x1234);
                                                       p.end_next(f);
                                                       f = p.begin_next(I::Read);
                                                       // Reads through the reduced address 44, so the row
                                                       // passes only if WRITE wrapped 300 in the same way
                                                       // and stored just the low byte.
                                                       p.k(44).var(var::b(5));
                                                       p.end_next(f);
                                                     },
                                                     {},
                                                     2,
                                                     {{var::b(5), 0x34}}},
                                         MachineCase{"LookdownFindsTheFirstEqualItem",
                                                     [](ImageBuilder& p) {
                                                       // Searches for 7 in the items 3, 7, 7. Each item is
                                                       // followed by a bit that is 1 while more items come.
                                                       // The expected 1 is the zero-based position of the
                                                       // first match; continuing the search would give 2.
                                                       p.op(I::Lookdown)
                                                           .k(7)
                                                           .var(var::b(0))
                                                           .k(3)
                                                           .bits(1, 1)
                                                           .k(7)
                                                           .bits(1, 1)
                                                           .k(7)
                                                           .bits(1, 0);
                                                     },
                                                     {},
                                                     1,
                                                     {{var::b(0), 1}}},
                                         MachineCase{
                                             "LookdownWithoutMatchLeavesTheVariable",
                                             [](ImageBuilder& p) {
                                               // Gives B0 a value that is not a position in the
                                               // list, so an untouched variable can be told from
                                               // one that was set to 0 or to the number of items.
                                               p.op(I::Let).k(99).var(var::b(0)).bits(4, 1).bits(1,
                                                                                                 0);
                                               // 8 is in neither item, so B0 has to keep its 99.
                                               p.op(I::Lookdown)
                                                   .k(8)
                                                   .var(var::b(0))
                                                   .k(3)
                                                   .bits(1, 1)
                                                   .k(7)
                                                   .bits(1, 0);
                                             },
                                             {},
                                             2,
                                             {{var::b(0), 99}}},
                                         MachineCase{
                                             "LookupTakesItemI",
                                             [](ImageBuilder& p) {
                                               // Position 2, counted from 0, selects the third
                                               // item. 3000 does not fit a byte, so the word
                                               // destination W2 also shows that items are not
                                               // shortened.
                                               p.op(I::Lookup)
                                                   .k(2)
                                                   .var(var::w(2))
                                                   .k(10)
                                                   .bits(1, 1)
                                                   .k(20)
                                                   .bits(1, 1)
                                                   .k(3000)
                                                   .bits(1, 0);
                                               // Prepares a known value for the next LOOKUP, which
                                               // must leave it alone.
                                               p.op(I::Let).k(5).var(var::b(0)).bits(4, 1).bits(1,
                                                                                                0);
                                               // Position 3 lies beyond the two items. The
                                               // destination keeps 5; it is neither cleared nor
                                               // given the last item.
                                               p.op(I::Lookup)
                                                   .k(3)
                                                   .var(var::b(0))
                                                   .k(10)
                                                   .bits(1, 1)
                                                   .k(20)
                                                   .bits(1, 0);
                                             },
                                             {},
                                             3,
                                             {{var::w(2), 3000}, {var::b(0), 5}}},
                                         MachineCase{
                                             "PauseTakesMilliseconds",
                                             [](ImageBuilder& p) { p.op(I::Pause).k(1000); },
                                             {},
                                             1,
                                             {},
                                             ProcessorState::Running,
                                             kBase + 1000 * kMs},
                                         MachineCase{
                                             "RandomStepsTheShiftRegister",
                                             [](ImageBuilder& p) {
                                               // W0 has not been set before, so the register starts
                                               // from 0. The nonzero result shows that the
                                               // instruction does not get stuck there, although 0
                                               // lies outside the cycle that the Random test walks
                                               // through.
                                               p.op(I::Random).var(var::w(0)).op(I::Random).var(
                                                   var::w(0));
                                             },
                                             {},
                                             2,
                                             {{var::w(0), 0x5A00}}},
                                         MachineCase{"SoundTakes12msPerUnit",
                                                     [](ImageBuilder& p) {
                                                       // After the pin come pairs, and the first number of
                                                       // each pair is the duration: (10 + 20) * 12 ms = 360
                                                       // ms. Reading the second numbers as durations would
                                                       // give 1800 ms.
                                                       p.op(I::Sound)
                                                           .k(1)
                                                           .k(10)
                                                           .k(100)
                                                           .bits(1, 1)
                                                           .k(20)
                                                           .k(50)
                                                           .bits(1, 0);
                                                     },
                                                     {},
                                                     1,
                                                     {},
                                                     ProcessorState::Running,
                                                     kBase + 360 * kMs},
                                         MachineCase{"NapDoublesPerStep",
                                                     [](ImageBuilder& p) {
                                                       // NAP closes its begin_next field before the operand
                                                       // is written, unlike WRITE, READ and SLEEP in this
                                                       // table, which close it after their operands.
                                                       p.end_next(p.begin_next(I::Nap));
                                                       // Only the low three bits of the period count: 11
                                                       // mod 8 = 3, so the nap is 18 ms * 2^3 = 144 ms.
                                                       p.k(11);
                                                     },
                                                     {},
                                                     1,
                                                     {},
                                                     ProcessorState::Running,
                                                     kBase + 18 * kMs * 8},
                                         MachineCase{"SleepTakesSeconds",
                                                     [](ImageBuilder& p) {
                                                       // Unlike NAP, the operand is written before the
                                                       // field is closed.
                                                       const uint16_t f = p.begin_next(I::Sleep);
                                                       // Two seconds are 2'000'000'000 ns, which still fits
                                                       // a 32-bit int; a longer sleep written as such a
                                                       // literal in the expectation needs care if it is
                                                       // multiplied as int.
                                                       p.k(2);
                                                       p.end_next(f);
                                                     },
                                                     {},
                                                     1,
                                                     {},
                                                     ProcessorState::Running,
                                                     kBase + 2'000'000'000},
                                         MachineCase{"BranchInRange",
                                                     [](ImageBuilder& p) {
                                                       // BRANCH 1, (L0, L1): L1 sets B0 = 2;
                                                       // falling through sets B0 = 9.
                                                       p.op(I::Branch).k(1);
                                                       // Both targets lie further on and are not known yet,
                                                       // so their 11 bits are held open and filled in by
                                                       // patch(). Eleven bits reach the bit addresses 0 to
                                                       // 2047.
                                                       const uint16_t l0 = p.reserve(11);
                                                       // The list is interleaved: each address is followed
                                                       // by its own bit, 1 when another address comes. The
                                                       // reservations must therefore be made in between
                                                       // these bits and not together.
                                                       p.bits(1, 1);
                                                       const uint16_t l1 = p.reserve(11);
                                                       // Ends the list after two entries, so the valid
                                                       // indexes are 0 and 1.
                                                       p.bits(1, 0);
                                                       // Reached if the BRANCH does not jump. Each of the
                                                       // three blocks sets its own value and then ends;
                                                       // without the END a block would run on into the next
                                                       // and its value would be overwritten.
                                                       p.op(I::Let)
                                                           .k(9)
                                                           .var(var::b(0))
                                                           .bits(4, 1)
                                                           .bits(1, 0)
                                                           .op(I::End);
                                                       // Must come before the block is written, since
                                                       // here() is the address at which the next
                                                       // instruction will start.
                                                       p.patch(l0, 11, p.here());
                                                       p.op(I::Let)
                                                           .k(1)
                                                           .var(var::b(0))
                                                           .bits(4, 1)
                                                           .bits(1, 0)
                                                           .op(I::End);
                                                       // Index 1 has to arrive here, at the second entry. A
                                                       // count from 1 would land on L0 and leave 1 in B0.
                                                       p.patch(l1, 11, p.here());
                                                       p.op(I::Let)
                                                           .k(2)
                                                           .var(var::b(0))
                                                           .bits(4, 1)
                                                           .bits(1, 0)
                                                           .op(I::End);
                                                     },
                                                     {},
                                                     10,
                                                     {{var::b(0), 2}},
                                                     ProcessorState::Ended},
                                         MachineCase{"BranchOutOfRangeFallsThrough",
                                                     [](ImageBuilder& p) {
                                                       // Index 2 is one past the two entries, the first
                                                       // value that is out of range. The address 19 just
                                                       // fills the list, as no jump is expected.
                                                       p.op(I::Branch)
                                                           .k(2)
                                                           .addr(19)
                                                           .bits(1, 1)
                                                           .addr(19)
                                                           .bits(1, 0);
                                                       // Execution must resume here, directly after the
                                                       // last bit of the list. That also shows that BRANCH
                                                       // reads over the entries it does not use.
                                                       p.op(I::Let)
                                                           .k(9)
                                                           .var(var::b(0))
                                                           .bits(4, 1)
                                                           .bits(1, 0);
                                                     },
                                                     {},
                                                     10,
                                                     {{var::b(0), 9}},
                                                     ProcessorState::Ended},
                                         MachineCase{"EndStops",
                                                     [](ImageBuilder&
                                                            p) { p.op(I::End).op(I::High).k(1); },
                                                     {},
                                                     10,
                                                     {{var::kDirs, 0}},
                                                     ProcessorState::Ended},
                                         MachineCase{"RunningPastBit2047IsAFault",
                                                     [](ImageBuilder& p) {
                                                       // The image ends at bit 2047. From 2040 only eight
                                                       // bits are left, so within the two steps after the
                                                       // GOTO execution runs off the end and must fault
                                                       // instead of wrapping to the beginning.
                                                       p.op(I::Goto).addr(2040);
                                                     },
                                                     {},
                                                     3,
                                                     {},
                                                     ProcessorState::Faulted},
                                         MachineCase{"AnEndInTheLastFiveBitsRuns",
                                                     [](ImageBuilder& p) {
                                                       // An instruction code is 5 bits long, and 2043 + 5 =
                                                       // 2048, so this is the last address at which one
                                                       // fits completely.
                                                       p.op(I::Goto).addr(2043);
                                                       // Writes the END straight into the bits 2043 to
                                                       // 2047, far behind the code produced so far. Ended,
                                                       // as opposed to Faulted, shows that the limit is
                                                       // checked against the bits really read.
                                                       p.patch(2043, 5, uint8_t(I::End));
                                                     },
                                                     {},
                                                     3,
                                                     {},
                                                     ProcessorState::Ended},
                                         MachineCase{
                                             "AnOddWordCodeIsAFault",
                                             [](ImageBuilder& p) { p.op(I::Random).var(51); },
                                             {},
                                             1,
                                             {},
                                             ProcessorState::Faulted},
                                         MachineCase{"ComparisonCode7IsAFault",
                                                     [](ImageBuilder& p) {
                                                       // The field value 7 matches no comparison. The case
                                                       // expects a fault at once, in the first step, and
                                                       // not a condition that counts as false.
                                                       p.op(I::If)
                                                           .k(1)
                                                           .var(var::b(0))
                                                           .bits(5, 7)
                                                           .addr(19);
                                                     },
                                                     {},
                                                     1,
                                                     {},
                                                     ProcessorState::Faulted},
                                         MachineCase{"AssignmentInsideAChainIsAFault",
                                                     [](ImageBuilder& p) {
                                                       // The first operator is a valid assignment with
                                                       // another operand to follow. The second is operator
                                                       // 1 again, which is allowed only in first place, so
                                                       // the LET must fault.
                                                       p.op(I::Let)
                                                           .k(1)
                                                           .var(var::b(0))
                                                           .bits(4, 1)
                                                           .bits(1, 1)
                                                           .k(2)
                                                           .bits(4, 1)
                                                           .bits(1, 0);
                                                     },
                                                     {},
                                                     1,
                                                     {},
                                                     ProcessorState::Faulted}),
                         [](const ::testing::TestParamInfo<MachineCase>& info) {
                           // Test names come from the rows, so each name has to be unique within
                           // the suite and made of letters and digits; GoogleTest rejects
                           // duplicates and other characters such as spaces.
                           return info.param.name;
                         });

// LET: every operator, in the plain form and the destination-first form.
struct OperatorCase {
  // Written into a 4-bit field, so its numeric value is part of the encoding.
  AO op;
  // The left operand, the right operand and the expected 16-bit result, taken as unsigned: 5 - 7
  // is listed as 65534.
  uint16_t a, b, result;
};

// Empty for the same reason as MachineCases: it only names the parameter type.
class LetOperators : public ::testing::TestWithParam<OperatorCase> {};

// Each row runs twice and both encodings must agree. Each pass builds its own image and
// interpreter, so nothing carries over in RAM.
TEST_P(LetOperators, GiveTheirResult) {
  const OperatorCase& c = GetParam();
  for (bool destination_first : {false, true}) {
    ImageBuilder p;
    // The destination-first form takes two instructions: W3 = a, then a LET whose first operator
    // is the one under test, which uses the value already in W3 as its left side. For Minus, 5 and
    // 7 this gives W3 = 5 - 7, not 7 - 5.
    if (destination_first) {
      p.op(I::Let).k(c.a).var(var::w(3)).bits(4, 1).bits(1, 0);
      p.op(I::Let).k(c.b).var(var::w(3)).bits(4, uint8_t(c.op)).bits(1, 0);
    } else {
      // let2 returns a function, which is applied to the builder at once.
      let2(var::w(3), c.a, c.op, c.b)(p);
    }
    Eeprom eeprom = eeprom_from_image(p.finish());
    Surroundings s = quiet();
    Interpreter m(s);
    m.start(eeprom, 0);
    // Two steps are needed for the destination-first program. The plain form has done its work
    // after the first.
    m.step(2);
    EXPECT_EQ(m.read_variable(var::w(3)), c.result) << "destination first: " << destination_first;
  }
}

// Results are cut to 16 bits: 300 * 300 = 90000 gives 24464 in the low word (Star) and 1 in the
// high word (StarStar). Division by 0 does not fault: Slash gives 65535 and SlashSlash keeps the
// left operand. The Not forms invert the right side first, so 0x1200 OrNot 0xFF00 is 0x1200 |
// 0x00FF = 0x12FF. Min sets a lower bound and so returns the larger value, 9 for 5 and 9; Max sets
// an upper bound and returns 5.
INSTANTIATE_TEST_SUITE_P(
    Operators, LetOperators,
    ::testing::Values(
        OperatorCase{AO::Minus, 5, 7, 65534}, OperatorCase{AO::Plus, 65535, 2, 1},
        OperatorCase{AO::Star, 300, 300, 24464}, OperatorCase{AO::StarStar, 300, 300, 1},
        OperatorCase{AO::StarStar, 65535, 65535, 65534}, OperatorCase{AO::SlashSlash, 17, 5, 2},
        OperatorCase{AO::SlashSlash, 17, 0, 17}, OperatorCase{AO::Slash, 17, 5, 3},
        OperatorCase{AO::Slash, 17, 0, 65535}, OperatorCase{AO::AndNot, 0xFF0F, 0x0F01, 0xF00E},
        OperatorCase{AO::And, 0xFF0F, 0x0F01, 0x0F01},
        OperatorCase{AO::OrNot, 0x1200, 0xFF00, 0x12FF},
        OperatorCase{AO::Or, 0x1200, 0x0034, 0x1234},
        OperatorCase{AO::XorNot, 0x00FF, 0x0F0F, 0xF00F},
        OperatorCase{AO::Xor, 0x00FF, 0x0F0F, 0x0FF0}, OperatorCase{AO::Min, 5, 9, 9},
        OperatorCase{AO::Min, 9, 5, 9}, OperatorCase{AO::Max, 5, 9, 5},
        OperatorCase{AO::Max, 9, 5, 5}));

// A maximal-length register passes through every nonzero state once before
// it comes back.
TEST(Random, VisitsEveryNonzeroStateOnce) {
  // One flag for each 16-bit value, so any state can be used as an index without a range check.
  std::vector<bool> seen(65536, false);
  uint16_t v = 1;
  // There are 65535 nonzero states. If each pass finds a state that is neither 0 nor already seen,
  // the loop has visited them all.
  for (int i = 0; i < 65535; ++i) {
    // ASSERT stops at the first bad state; with EXPECT one short cycle would report thousands of
    // failures.
    ASSERT_NE(v, 0);
    ASSERT_FALSE(seen[v]) << "state " << v << " again after " << i << " steps";
    seen[v] = true;
    v = random_step(v);
  }
  // After 65535 steps the register must be back at its starting value, which closes the cycle.
  EXPECT_EQ(v, 1);
}

// Runs four LETs in one program and checks RAM once at the end, so the assignments must not
// disturb one another. W0 holds B0, B1 and BIT15, while W1 lies apart from them.
TEST(Let, NegatesWithEqualMinusAndChainsLeftToRight) {
  ImageBuilder p;
  p.op(I::Let).k(5).var(var::w(1)).bits(4, 0).bits(1, 0);  // W1 = -5
  // B0 = 2 + 3 * 4 is (2 + 3) * 4.
  p.op(I::Let)
      .k(2)
      .var(var::b(0))
      .bits(4, 1)
      .bits(1, 1)
      .k(3)
      .bits(4, 3)
      .bits(1, 1)
      .k(4)
      .bits(4, 4)
      .bits(1, 0);
  // B1 = 1000: a byte keeps the low 8 bits; BIT15 = 3 keeps bit 0.
  p.op(I::Let).k(1000).var(var::b(1)).bits(4, 1).bits(1, 0);
  // BIT15 is the top bit of W0 and thus bit 7 of B1, which is where the 0x80 in the expectations
  // comes from.
  p.op(I::Let).k(3).var(var::bit(15)).bits(4, 1).bits(1, 0);
  Eeprom eeprom = eeprom_from_image(p.finish());
  Surroundings s = quiet();
  Interpreter m(s);
  m.start(eeprom, 0);
  // One step per LET; the chained expression for B0 counts as a single instruction.
  m.step(4);
  // Operator 0 stores the negated operand: 65536 - 5 = 65531.
  EXPECT_EQ(m.read_variable(var::w(1)), 65531);
  // (2 + 3) * 4 = 20; with the usual precedence it would be 14.
  EXPECT_EQ(m.read_variable(var::b(0)), 20);
  // 1000 is 0x3E8, so the byte keeps 0xE8, or 232.
  EXPECT_EQ(m.read_variable(var::b(1)), (1000 & 0xFF) | 0x80);
  // Reads the same storage as a word, with B0 as the low byte and B1 as the high byte: 232 * 256 +
  // 20 = 59412. The shift binds tighter than the |, so only the B1 part is moved up.
  EXPECT_EQ(m.read_variable(var::w(0)), 20 | ((1000 & 0xFF) | 0x80) << 8);
}

// IF: comparisons joined left to right without precedence.
struct IfCase {
  std::string name;
  // comparisons: B0 cmp constant, with the join to the next one.
  std::vector<std::tuple<image::Comparison, uint16_t, char>>
      chain;  // join: '&', '|', or 0 for the last
  // The value put in B0 before the IF; it is the left side of every comparison in the chain.
  uint16_t b0;
  bool jumps;
};

// Plays the same part as the overload for MachineCase and must likewise stay beside its type.
void PrintTo(const IfCase& c, std::ostream* os) {
  *os << c.name;
}

class IfChains : public ::testing::TestWithParam<IfCase> {};

// Turns the chain into one IF and reads the outcome from B1: 2 if the jump was taken, 1 if
// execution went on behind the IF. B1 would differ from both if neither block ran.
TEST_P(IfChains, JumpWhenTrue) {
  const IfCase& c = GetParam();
  ImageBuilder p;
  p.op(I::Let).k(c.b0).var(var::b(0)).bits(4, 1).bits(1, 0);
  p.op(I::If);
  // The constant is written before the variable, but the comparison reads the other way round:
  // {Less, 5} with B0 = 4 means 4 < 5 and is true.
  for (auto [cmp, value, join] : c.chain) {
    // The comparison and both join flags share one 5-bit field.
    uint8_t field = uint8_t(cmp);
    // Set for either kind of join, because another comparison follows. The last entry has join 0
    // and gets no flag, which ends the chain.
    if (join) field |= image::kConditionMore;
    // AND has no flag of its own: it is More without Or.
    if (join == '|') field |= image::kConditionOr;
    p.k(value).var(var::b(0)).bits(5, field);
  }
  // The target follows the last comparison and is not known until the fall-through block has been
  // written.
  const uint16_t label = p.reserve(11);
  // The END keeps the fall-through path from running into the jump target and replacing the 1 with
  // 2.
  p.op(I::Let).k(1).var(var::b(1)).bits(4, 1).bits(1, 0).op(I::End);
  p.patch(label, 11, p.here());
  p.op(I::Let).k(2).var(var::b(1)).bits(4, 1).bits(1, 0);
  Eeprom eeprom = eeprom_from_image(p.finish());
  Surroundings s = quiet();
  Interpreter m(s);
  m.start(eeprom, 0);
  // More than enough: the longer path is LET, IF, LET and END.
  m.step(10);
  EXPECT_EQ(m.read_variable(var::b(1)), c.jumps ? 2 : 1);
}

using C = image::Comparison;
// Less, LessEqual and NotEqual are tried at equality, where a wrong boundary shows. In
// LeftToRightNoPrecedence B0 is 5, so the chain is (true OR false) AND false, which is false,
// while true OR (false AND false) would jump. AndThenOr shows that a false AND does not end the
// evaluation early.
INSTANTIATE_TEST_SUITE_P(
    Conditions, IfChains,
    ::testing::Values(
        IfCase{"LessTrue", {{C::Less, 5, 0}}, 4, true},
        IfCase{"LessFalse", {{C::Less, 5, 0}}, 5, false},
        IfCase{"Greater", {{C::Greater, 5, 0}}, 6, true},
        IfCase{"NotEqual", {{C::NotEqual, 5, 0}}, 5, false},
        IfCase{"Equal", {{C::Equal, 5, 0}}, 5, true},
        IfCase{"LessEqual", {{C::LessEqual, 5, 0}}, 5, true},
        IfCase{"GreaterEqual", {{C::GreaterEqual, 5, 0}}, 4, false},
        IfCase{"AndBothTrue", {{C::Greater, 1, '&'}, {C::Less, 9, 0}}, 5, true},
        IfCase{"AndOneFalse", {{C::Greater, 1, '&'}, {C::Less, 3, 0}}, 5, false},
        IfCase{"OrOneTrue", {{C::Equal, 1, '|'}, {C::Equal, 5, 0}}, 5, true},
        // (false OR true) AND false = false; with precedence it would be true.
        IfCase{"LeftToRightNoPrecedence",
               {{C::Equal, 5, '|'}, {C::Equal, 1, '&'}, {C::Equal, 2, 0}},
               5,
               false},
        // (true AND false) OR true = true.
        IfCase{"AndThenOr", {{C::Equal, 5, '&'}, {C::Equal, 1, '|'}, {C::Equal, 5, 0}}, 5, true}),
    [](const ::testing::TestParamInfo<IfCase>& info) { return info.param.name; });

}  // namespace
}  // namespace brimo::sim
