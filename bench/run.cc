// Alt-R's module side on the unpaced simulated ports: from the key to the
// DEBUG window showing the first record of a program that fills the EEPROM, and
// the DEBUG display keeping up with 1,000 records sent back to back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/program.hh"
#include "compiler/compile_program.hh"
#include "fixtures/loaded_text.hh"
#include "fixtures/run_rig.hh"
#include "simulator/interpreter.hh"
#include "simulator/surroundings.hh"
#include "windows/download_window.hh"

namespace brimo::test {
namespace {

constexpr uint16_t kKey = 0x07F3;

// A program that fills the EEPROM, with one DEBUG statement showing W0.
CompileResult full_program() {
  CompileResult result;
  for (int i = 0; i < 256; ++i) result.image[i] = uint8_t(i * 73 + 5);
  result.program_bits = 2047;
  uint16_t next = 0;
  add_debug_entry(result, kKey, {3, 'W', '0', ' ', '=', ' ', 4, 50, 0, ' ', 0}, next);
  return result;
}

sim::RecordBytes counter_record(uint16_t n) {
  return module_record(kKey, 0, uint8_t(n), uint8_t(n >> 8));
}

// "loop: DEBUG B0" and as many "HIGH 1" lines as the EEPROM takes, then
// "GOTO loop": a clean compile that fills the image.
std::string filling_source(Program& program) {
  auto compiles = [&](int lines) {
    std::string src = "loop: DEBUG B0\n";
    for (int i = 0; i < lines; ++i) src += "HIGH 1\n";
    src += "GOTO loop\n";
    testing::load_text(program.editor.text, src);
    try {
      compile_program(program.editor.text, program.console.cases, program.compiler);
      return true;
    } catch (const CompileError&) {
      return false;
    }
  };
  int lines = 0;
  while (compiles(lines + 1)) ++lines;
  std::string src = "loop: DEBUG B0\n";
  for (int i = 0; i < lines; ++i) src += "HIGH 1\n";
  return src + "GOTO loop\n";
}

// Alt-R pressed on a program that fills the EEPROM: compile, connect,
// download with verification, start, and the DEBUG window showing the first
// record.
void BM_AltRToFirstRecord(benchmark::State& state) {
  double virtual_ms = 0, program_bits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sim::Surroundings surroundings;
    RunHost host;
    auto simulated = sim::make_simulated_module_ports(
        ports::Pacing::Unpaced, std::make_unique<sim::Interpreter>(surroundings));
    ports::SimulatedPorts& ports = *simulated;
    host.link_ports = std::move(simulated);
    auto program = std::make_unique<Program>(host);
    program->console.screen.init_video();
    const std::string source = filling_source(*program);
    testing::load_text(program->editor.text, source);
    bool shown = false;
    host.polled.on_poll = [&] {
      if (shown || host.screen.text(5, 24, 6) != "B0 = 0") return;
      shown = true;
      host.keys.key(key::Esc);
    };
    const GlobalCommand* alt_r = dispatch(key::AltR, global_keys());
    state.ResumeTiming();
    (*alt_r)(*program);
    state.PauseTiming();
    if (!shown) state.SkipWithError("the first record was not shown");
    virtual_ms = double(ports.time().now_ns()) / 1e6;
    program_bits = program->compiler.result.program_bits;
    state.ResumeTiming();
  }
  state.counters["virtual_ms"] = virtual_ms;
  state.counters["program_bits"] = program_bits;
}
BENCHMARK(BM_AltRToFirstRecord)->Unit(benchmark::kMillisecond);

void BM_BackToBackRecords(benchmark::State& state) {
  constexpr int kRecords = 1000;
  const CompileResult program = [] {
    CompileResult r = full_program();
    r.debug = {};
    uint16_t next = 0;
    add_debug_entry(r, kKey, {4, 50, 0, 2, 0}, next);  // W0 on a row of its own
    return r;
  }();
  std::vector<testing::ScriptedStep> steps;
  for (int i = 1; i <= kRecords; ++i) steps.push_back({0, counter_record(uint16_t(i))});
  int64_t shown = 0, dropped = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RunRig rig({}, steps);
    int last = 0, idle_polls = 0;
    shown = dropped = 0;
    rig.host.polled.on_poll = [&] {
      if (last == kRecords) return;
      // The newest row: row n - 1 until the area is full, then the last row.
      int row = last < 15 ? last : 14;
      int value = std::atoi(rig.host.screen.text(5 + row, 24, 5).c_str());
      if (value == 0 && row > 0)
        value = std::atoi(rig.host.screen.text(5 + row - 1, 24, 5).c_str());
      if (value > last) {
        dropped += value - last - 1;
        ++shown;
        last = value;
      }
      // Polls after the module has sent everything come from failed
      // receives, about 14 ms apart: stop after a few of them.
      if (rig.module_program->records_sent() == kRecords) ++idle_polls;
      if (last == kRecords || idle_polls > 100) {
        rig.host.keys.key(key::Esc);
        last = kRecords;
      }
    };
    state.ResumeTiming();
    download_program(rig.console(), *rig.link, DownloadMode::Run, program);
  }
  state.counters["records_shown"] = double(shown);
  state.counters["records_dropped"] = double(dropped);
}
BENCHMARK(BM_BackToBackRecords)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brimo::test
