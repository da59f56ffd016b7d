// What the board keeps of the pins for the timeline, from small programs run
// on the interpreter: each 20 ms slot's level, its edges (a pulse inside a
// slot counts twice), the waveforms PWM, SOUND and SEROUT play and POT's
// measurements, outside changes at their moments, nothing known before the
// board watched, and the ring of 10.24 s.
#include "simulator/pin_history.hh"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures/image_builder.hh"

namespace brimo::sim {
namespace {

using platform::PinSlots;
using test::ImageBuilder;
using I = image::Instruction;

constexpr uint64_t kMs = kNsPerMs;

// A slot as a letter: "w" a waveform played, a digit its edges, else "H" or
// "L" for its level at its end, "." not watched; upper case while the pin
// is an output, the level's letter lower case while it is an input.
char slot_letter(uint8_t s) {
  if (!(s & PinSlots::kKnown)) return '.';
  if (s & PinSlots::kWave) return 'w';
  if (PinSlots::edges(s) > 0) return char('0' + PinSlots::edges(s));
  const char level = (s & PinSlots::kLevel) ? 'H' : 'L';
  return (s & PinSlots::kOutput) ? level : char(level - 'A' + 'a');
}

struct Watched {
  explicit Watched(const std::function<void(ImageBuilder&)>& program) {
    for (PotSource& p : surroundings.pots) p = {PotSource::Kind::Fixed, 0};
    ImageBuilder b;
    program(b);
    eeprom = eeprom_from_image(b.finish());
    machine.set_watcher(&history);
  }
  // Starts the program at `start_ns` and runs it until `until_ns`, when the
  // board looks at its pins.
  void until(uint64_t start_ns, uint64_t until_ns) {
    machine.start(eeprom, start_ns);
    uint64_t now = start_ns;
    while (now < until_ns && machine.run(now, until_ns)) {
    }
    history.advance(until_ns);
  }
  // The slots from `first` to the newest, one letter each.
  std::string slots(int pin, uint64_t first) {
    std::string out;
    for (uint64_t s = first; s <= history.slots().newest; ++s)
      out += slot_letter(history.slots().at(pin, s));
    return out;
  }

  Surroundings surroundings;
  Interpreter machine{surroundings};
  PinHistory history{surroundings};
  Eeprom eeprom{};
};

// HIGH pin, PAUSE ms, LOW pin, PAUSE ms, over and over.
auto blink(int pin, uint16_t ms) {
  return [=](ImageBuilder& p) {
    const uint16_t top = p.here();
    p.op(I::High).k(uint16_t(pin)).op(I::Pause).k(ms).op(I::Low).k(uint16_t(pin));
    p.op(I::Pause).k(ms).op(I::Goto).addr(top);
  };
}

TEST(PinHistory, EachSlotKeepsItsLevelEdgesAndWaves) {
  struct Case {
    const char* name;
    std::function<void(ImageBuilder&)> program;
    int pin;
    uint64_t until_ns;
    std::string slots;  // from slot 0 to the newest
  };
  const Case cases[] = {
      // The edges of a 200 ms blink ten slots apart, the first as the
      // input becomes a high output.
      {"Blink", blink(0, 200), 0, 990 * kMs, "1HHHHHHHHH1LLLLLLLLL1HHHHHHHHH1LLLLLLLLL1HHHHHHHHH"},
      // Pins the program leaves alone stay low inputs.
      {"Untouched", blink(0, 200), 5, 190 * kMs, std::string(10, 'l')},
      // A 3 ms pulse within one slot: up and down, both counted, the pin
      // low again after it.
      {"Pulsout",
       [](ImageBuilder& p) {
         p.op(I::Low).k(1).op(I::Pause).k(30).op(I::Pulsout).k(1).k(300).op(I::Pause).k(30);
       },
       1, 99 * kMs, "L2LLL"},
      // PWM plays its ten cycles of 5 ms on the pin from 30 ms, then leaves
      // it an input.
      {"Pwm",
       [](ImageBuilder& p) {
         p.op(I::Pause).k(30).op(I::Pwm).k(3).k(128).k(10).op(I::Pause).k(100);
       },
       3, 199 * kMs, "lwwwwlllll"},
      // SOUND's note for 20 x 12 ms from 30 ms, then the pin is a low
      // output.
      {"Sound",
       [](ImageBuilder& p) {
         p.op(I::Pause).k(30).op(I::Sound).k(4).k(20).k(100).bits(1, 0).op(I::Pause).k(100);
       },
       4, 399 * kMs, "lwwwwwwwwwwwwwLLLLLL"},
      // A POT's measurement is activity on its pin too.
      {"Pot",
       [](ImageBuilder& p) {
         p.op(I::Pause).k(50).op(I::Pot).k(2).k(100).var(test::var::b(0)).op(I::Pause).k(30);
       },
       2, 99 * kMs, "llwll"},
      // One SEROUT byte at 2400 baud fits in a slot.
      {"Serout",
       [](ImageBuilder& p) {
         p.op(I::Pause).k(30).op(I::Serout).k(6).k(0).k(65).bits(1, 0).bits(1, 0).op(I::Pause).k(
             60);
       },
       6, 99 * kMs, "lwHHH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watched run(c.program);
    run.until(0, c.until_ns);
    EXPECT_EQ(run.slots(c.pin, 0), c.slots);
  }
}

TEST(PinHistory, OutsideChangesAtTheirMomentsAndNothingBeforeTheBoardWatched) {
  // An input scheduled to rise at 250 ms and fall at 290 ms on pin 7,
  // while a program started at 100 ms only pauses; pin 6 flipped by hand
  // at 330 ms is seen there too.
  Watched run([](ImageBuilder& p) {
    const uint16_t top = p.here();
    p.op(I::Pause).k(10).op(I::Goto).addr(top);
  });
  run.surroundings.schedule_input({250 * kMs, 7, true});
  run.surroundings.schedule_input({290 * kMs, 7, false});
  run.until(100 * kMs, 330 * kMs);
  run.surroundings.levels = 0x40;
  run.history.outside_changed();
  uint64_t now = 330 * kMs;
  while (now < 399 * kMs && run.machine.run(now, 399 * kMs)) {
  }
  run.history.advance(399 * kMs);
  EXPECT_EQ(run.slots(7, 0), std::string(5, '.') + "lllllll1h1lllll");
  EXPECT_EQ(run.slots(6, 0), std::string(5, '.') + "lllllllllll1hhh");
}

TEST(PinHistory, KeepsTheLastTenSeconds) {
  // After 12 s of a one-second blink the ring holds 10.24 s, from slot 89
  // (1.78 s) on, in the places the first slots had.
  Watched run(blink(2, 1000));
  run.until(0, 12'010 * kMs);
  EXPECT_EQ(run.history.slots().newest, 600u);
  EXPECT_EQ(run.slots(2, 89).substr(0, 12), std::string(11, 'L') + "1");
  EXPECT_EQ(run.slots(2, 501), std::string(49, 'H') + "1" + std::string(49, 'L') + "1");
}

}  // namespace
}  // namespace brimo::sim
