// The DEBUG window over the simulated module paced to the wall clock, as in
// brimo: what it costs while it shows a program's records (CPU time over wall
// time, and how often the program wakes), and how long Alt-R takes to show
// the first DEBUG row against the wire's floor, the time the same
// conversation takes on the unpaced simulated ports (the link's own time).
//
// Counters: cpu_percent; wakes_per_s, the sleeps of pacing and the timed key
// waits between records (each a clock_nanosleep or a poll of the terminal);
// key_looks_per_s, the looks at the keyboard between records (each a poll
// with no wait in the terminal); records_per_s. Targets: 5 records a second
// at most 0.3 % and 50 wakes a second; records back to back at most 1 % and
// 100. first_row_ms against floor_ms: a ratio of at most 1.05.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bench_clock.hh"
#include "compiler/compile_program.hh"
#include "fixtures/loaded_text.hh"
#include "link/download.hh"
#include "ports/simulated_port.hh"
#include "simulator/interpreter.hh"
#include "simulator/simulated_module_ports.hh"
#include "testing/scripted.hh"
#include "windows/debug_display.hh"
#include "windows/download_window.hh"

namespace brimo::test {
namespace {

using namespace std::chrono;

// A keyboard whose one key, Esc, comes at the deadline or once `done` says
// so, and then no other; its timed waits sleep as a terminal's poll does. `look` runs at every
// look and before every wait, where the terminal shows the screen.
class DeadlineKeyboard final : public platform::Keyboard {
 public:
  bool key_waiting() override {
    ++looks;
    return due();
  }
  void wait_for_key() override {
    while (!due()) std::this_thread::sleep_for(milliseconds(1));
  }
  bool wait_for_key_for(nanoseconds timeout) override {
    ++waits;
    if (due()) return true;
    const auto until = steady_clock::now() + timeout;
    std::this_thread::sleep_until(deadline && *deadline < until ? *deadline : until);
    return due();
  }
  platform::RawKey read_key() override {
    taken = true;
    return {0x1B, 0x01};
  }
  bool shift_held() override { return false; }

  std::optional<steady_clock::time_point> deadline;
  std::function<bool()> done;
  int looks = 0;
  int waits = 0;

 private:
  bool due() {
    return !taken && ((done && done()) || (deadline && steady_clock::now() >= *deadline));
  }
  bool taken = false;
};

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

const char* const kPrograms[] = {
    "again: B0 = B0 + 1 : DEBUG B0 : PAUSE 90 : GOTO again",  // 5 records a second
    "again: B0 = B0 + 1 : DEBUG B0 : GOTO again",             // records back to back
};

CompileResult compiled(const char* source) {
  auto text = std::make_unique<TextBuffer>();
  auto compiler = std::make_unique<Compiler>();
  testing::load_text(*text, source);
  testing::ScriptedSystem system437;
  CaseTables cases = build_case_tables(system437);
  return compile_program(*text, cases, *compiler);
}

// A console on a scripted display, with the keyboard given.
struct BenchConsole {
  explicit BenchConsole(DeadlineKeyboard& keys) : console(display, keys, system) {
    console.screen.init_video();
  }
  testing::ScriptedDisplay display;
  testing::ScriptedSystem system;
  Console console;
};

// The simulated module on paced ports with the counting clock, the link
// waiting between records in the keyboard's timed wait, as brimo's does.
struct PacedModule {
  explicit PacedModule(DeadlineKeyboard& keys) {
    auto clock_owned = std::make_unique<BenchClock>();
    clock = clock_owned.get();
    ports = std::make_unique<ports::SimulatedPorts>(
        ports::Pacing::Paced, ports::VirtualTime::kDefaultAccessNs, std::move(clock_owned));
    module = &ports->attach<sim::WireModule>(sim::kSimulatedModuleSlot, sim::kSimulatedModuleBase,
                                             sim::WireModuleConfig{},
                                             std::make_unique<sim::Interpreter>());
    module->on_record = [this](const sim::RecordBytes&) { ++records; };
    ports->set_wait_hook([&keys](nanoseconds time) { return keys.wait_for_key_for(time); });
    link = std::make_unique<Link>(*ports);
  }
  BenchClock* clock;
  std::unique_ptr<ports::SimulatedPorts> ports;
  sim::WireModule* module;
  std::unique_ptr<Link> link;
  int records = 0;
};

// Five seconds of the DEBUG window after a download (which passes at once).
void BM_DebugWindowOpen(benchmark::State& state) {
  const CompileResult program = compiled(kPrograms[state.range(0)]);
  state.SetLabel(state.range(0) == 0 ? "5 records a second" : "records back to back");
  double cpu_percent = 0, wakes = 0, looks = 0, records = 0;
  for (auto _ : state) {
    DeadlineKeyboard keys;
    PacedModule paced(keys);
    const DownloadResult download = download_image(*paced.link, program.image);
    if (!download.started()) {
      state.SkipWithError("the download failed");
      return;
    }
    paced.clock->real = true;
    BenchConsole shown(keys);
    const auto start = steady_clock::now();
    keys.deadline = start + seconds(5);
    const int records_before = paced.records;
    const double cpu_before = cpu_seconds();
    debug_display(shown.console, *paced.link, download.port, program.debug);
    const double cpu = cpu_seconds() - cpu_before;
    const double wall = duration<double>(steady_clock::now() - start).count();
    cpu_percent = 100 * cpu / wall;
    wakes = (paced.clock->sleeps + keys.waits) / wall;
    looks = keys.looks / wall;
    records = (paced.records - records_before) / wall;
  }
  state.counters["cpu_percent"] = cpu_percent;
  state.counters["wakes_per_s"] = wakes;
  state.counters["key_looks_per_s"] = looks;
  state.counters["records_per_s"] = records;
}
BENCHMARK(BM_DebugWindowOpen)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Alt-R's download and DEBUG window until the first row shows: the time it
// takes the link on unpaced ports, then in the wall clock's time.
void BM_AltRToFirstRowPaced(benchmark::State& state) {
  const CompileResult program = compiled(kPrograms[0]);
  double floor_ms = 0, first_row_ms = 0;
  for (auto _ : state) {
    {
      DeadlineKeyboard keys;
      auto ports = sim::make_simulated_module_ports(ports::Pacing::Unpaced,
                                                    std::make_unique<sim::Interpreter>());
      Link link(*ports);
      BenchConsole shown(keys);
      keys.done = [&] {
        if (shown.display.text(5, 24, 6) != "B0 = 1") return false;
        floor_ms = double(ports->time().now_ns()) / 1e6;
        return true;
      };
      download_program(shown.console, link, DownloadMode::Run, program);
    }
    DeadlineKeyboard keys;
    PacedModule paced(keys);
    paced.clock->real = true;
    BenchConsole shown(keys);
    const auto start = steady_clock::now();
    keys.deadline = start + seconds(5);
    keys.done = [&] {
      if (shown.display.text(5, 24, 6) != "B0 = 1") return false;
      first_row_ms = duration<double, std::milli>(steady_clock::now() - start).count();
      return true;
    };
    download_program(shown.console, *paced.link, DownloadMode::Run, program);
  }
  state.counters["floor_ms"] = floor_ms;
  state.counters["first_row_ms"] = first_row_ms;
  state.counters["ratio"] = floor_ms > 0 ? first_row_ms / floor_ms : 0;
}
BENCHMARK(BM_AltRToFirstRowPaced)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brimo::test
