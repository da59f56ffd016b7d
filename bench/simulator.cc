// How fast the simulated module runs programs unpaced, in instructions per
// second of wall time (the target is at least 5 million).
#include <benchmark/benchmark.h>

#include "fixtures/image_builder.hh"
#include "simulator/interpreter.hh"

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
  p.op(I::If)
      .k(5)
      .var(var::b(4))
      .bits(5, uint8_t(image::Comparison::Greater) | image::kConditionMore)
      .k(100)
      .var(var::w(1))
      .bits(5, uint8_t(image::Comparison::Less));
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
  Interpreter m(s);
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
  Interpreter m(s);
  m.start(eeprom, 0);
  for (auto _ : state) m.step(10000);
  state.counters["instructions_per_s"] =
      benchmark::Counter(double(m.instructions()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MachineSteps);

}  // namespace
}  // namespace brimo::sim

#include <memory>

#include "link/link_layer.hh"
#include "ports/simulated_port.hh"
#include "simulator/simulated_module_ports.hh"

namespace brimo::sim {
namespace {

// The whole road brimoc run takes: a download over the simulated ports, then
// records received for 10 s of module time from a program that sends one
// after every short pause.
void BM_TenSecondsOfRecords(benchmark::State& state) {
  ImageBuilder p;
  const uint16_t top = p.here();
  p.op(I::Let).k(1).var(var::b(0)).bits(4, 3).bits(1, 0);
  p.op(I::Pause).k(static_cast<uint16_t>(state.range(0)));
  p.debug();
  p.op(I::Goto).addr(top);
  const image::Bytes image = p.finish();
  int records = 0;
  for (auto _ : state) {
    auto ports =
        make_simulated_module_ports(ports::Pacing::Unpaced, std::make_unique<Interpreter>());
    Link link(*ports);
    auto found = link.find_link_port();
    if (!found) {
      state.SkipWithError("no module");
      return;
    }
    link.send_byte(found->port, 0xAA);
    for (int a = 0; a < 256; ++a) {
      link.send_byte(found->port, image[size_t(255 - a)]);
      link.receive_byte(found->port);
    }
    link.send_byte(found->port, 0xFF);
    const uint64_t deadline = ports->time().now_ns() + 10'000'000'000ull;
    while (ports->time().now_ns() < deadline)
      if (link.receive_record(found->port, RecordMode::Record).kind == RecordResult::Kind::Record)
        ++records;
  }
  state.counters["records"] = benchmark::Counter(records, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TenSecondsOfRecords)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brimo::sim
