// Alt-R's module side on the unpaced simulated bus: from the start of a
// download of a full image to the DEBUG window showing the first record, and
// the DEBUG display keeping up with 1,000 records sent back to back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "link/download.hh"
#include "tests/run/run_rig.hh"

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

sim::RecordBytes counter_record(uint16_t n) { return module_record(kKey, 0, uint8_t(n), uint8_t(n >> 8)); }

void BM_DownloadToFirstRecord(benchmark::State& state) {
  const CompileResult program = full_program();
  double virtual_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RunRig rig({}, {{0, counter_record(1)}}, /*repeat=*/true);
    bool shown = false;
    rig.machine.polled.on_poll = [&] {
      if (shown) return;
      // The first text row of the DEBUG window on 25 rows.
      if (rig.machine.screen.text(5, 24, 6) == "W0 = 1") {
        shown = true;
        rig.machine.keys.key(key::Esc);
      }
    };
    state.ResumeTiming();
    download_program(rig.console(), *rig.link, DownloadMode::Run, program);
    state.PauseTiming();
    if (!shown) state.SkipWithError("the first record was not shown");
    virtual_ms = double(rig.sim().now_ns()) / 1e6;
    state.ResumeTiming();
  }
  state.counters["virtual_ms"] = virtual_ms;
}
BENCHMARK(BM_DownloadToFirstRecord)->Unit(benchmark::kMillisecond);

void BM_BackToBackRecords(benchmark::State& state) {
  constexpr int kRecords = 1000;
  const CompileResult program = [] {
    CompileResult r = full_program();
    r.debug = {};
    uint16_t next = 0;
    add_debug_entry(r, kKey, {4, 50, 0, 2, 0}, next);  // W0 on a row of its own
    return r;
  }();
  std::vector<sim::ScriptedStep> steps;
  for (int i = 1; i <= kRecords; ++i) steps.push_back({0, counter_record(uint16_t(i))});
  int64_t shown = 0, dropped = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RunRig rig({}, steps);
    int last = 0, idle_polls = 0;
    shown = dropped = 0;
    rig.machine.polled.on_poll = [&] {
      if (last == kRecords) return;
      // The newest row: row n - 1 until the area is full, then the last row.
      int row = last < 15 ? last : 14;
      int value = std::atoi(rig.machine.screen.text(5 + row, 24, 5).c_str());
      if (value == 0 && row > 0) value = std::atoi(rig.machine.screen.text(5 + row - 1, 24, 5).c_str());
      if (value > last) {
        dropped += value - last - 1;
        ++shown;
        last = value;
      }
      // Polls after the module has sent everything come from failed
      // receives, about 14 ms apart: stop after a few of them.
      if (rig.module_program->records_sent() == kRecords) ++idle_polls;
      if (last == kRecords || idle_polls > 100) {
        rig.machine.keys.key(key::Esc);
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
