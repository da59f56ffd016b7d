// How fast the simulated module runs programs unpaced, in instructions per
// second of wall time (the target is at least 5 million).
#include <benchmark/benchmark.h>

#include "simulator/program_machine.hh"
#include "tests/simulator/image_builder.hh"

namespace brimo::sim {
namespace {

using test::ImageBuilder;
using I = image::Instruction;
namespace var = test::var;

// A busy loop of the commonest instructions: arithmetic, a lookup, a
// condition, pin changes and a FOR/NEXT.
image::Bytes busy_program() {
  ImageBuilder p;
  const uint16_t top = p.here();
  p.op(I::For).k(1).var(var::b(0));
  const uint16_t body = p.here();
  p.op(I::Let).k(3).var(var::w(1)).bits(4, 3).bits(1, 1).v(var::b(0)).bits(4, 4).bits(1, 0);
  p.op(I::Lookup).v(var::b(0)).var(var::b(4)).k(10).bits(1, 1).k(20).bits(1, 1).k(30).bits(1, 0);
  p.op(I::Toggle).k(3);
  p.op(I::If).k(5).var(var::b(4)).bits(5, uint8_t(image::Comparison::Greater) | image::kConditionMore)
      .k(100).var(var::w(1)).bits(5, uint8_t(image::Comparison::Less));
  const uint16_t skip = p.reserve(11);
  p.op(I::Random).var(var::w(2));
  p.patch(skip, 11, p.here());
  p.op(I::Next).k(1).var(var::b(0)).bits(1, 1).k(200).k(1).addr(body);
  p.op(I::Goto).addr(top);
  return p.finish();
}

void BM_MachineUnpaced(benchmark::State& state) {
  Eeprom eeprom = eeprom_from_image(busy_program());
  Surroundings s;
  ProgramMachine m(s);
  m.start(eeprom, 0);
  uint64_t now = 0;
  for (auto _ : state) {
    // One second of module time per iteration: 4000 instructions.
    m.run(now, now + 1'000'000'000);
  }
  state.counters["instructions_per_s"] =
      benchmark::Counter(double(m.instructions()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MachineUnpaced);

void BM_MachineSteps(benchmark::State& state) {
  Eeprom eeprom = eeprom_from_image(busy_program());
  Surroundings s;
  ProgramMachine m(s);
  m.start(eeprom, 0);
  for (auto _ : state) m.step(10000);
  state.counters["instructions_per_s"] =
      benchmark::Counter(double(m.instructions()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MachineSteps);

}  // namespace
}  // namespace brimo::sim
