// The simulated module as a board: what it costs to let it run on at its own
// speed, paced to the wall clock, while brimo waits for keys (CPU time over
// wall time, for every example program), and what a Module window redraw
// costs after a change, and a frame of the timeline and the plot.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_clock.hh"
#include "compiler/compile_program.hh"
#include "fixtures/loaded_text.hh"
#include "link/download.hh"
#include "ports/simulated_port.hh"
#include "simulator/interpreter.hh"
#include "simulator/simulated_board.hh"
#include "simulator/simulated_module_ports.hh"
#include "testing/scripted.hh"
#include "windows/module_window.hh"
#include "windows/plot_window.hh"
#include "windows/timeline_window.hh"

namespace brimo::test {
namespace {

using namespace std::chrono;

struct MeasureEnd {};

// A keyboard with no keys whose waits sleep, as a terminal's poll does, and
// which ends the measurement at its deadline.
class SleepingKeyboard final : public platform::Keyboard {
 public:
  explicit SleepingKeyboard(steady_clock::time_point end) : end_(end) {}
  bool key_waiting() override { return false; }
  void wait_for_key() override {
    std::this_thread::sleep_until(end_);
    throw MeasureEnd{};
  }
  bool wait_for_key_for(nanoseconds timeout) override {
    ++wakes;
    const auto until = steady_clock::now() + timeout;
    if (until >= end_) wait_for_key();
    std::this_thread::sleep_until(until);
    return false;
  }
  platform::RawKey read_key() override { return {}; }
  bool shift_held() override { return false; }
  int wakes = 0;

 private:
  steady_clock::time_point end_;
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<std::filesystem::path> examples() {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(BRIMO_SOURCE_DIR "/examples"))
    if (entry.path().extension() == ".bas") found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The example downloaded into the paced module, then two seconds of wall
// time in the console's key wait while the module runs on in the background;
// or, the second argument 1, halted before its first statement, as the
// stepping keys leave it: then it costs nothing and never wakes.
void BM_ModuleInTheBackground(benchmark::State& state) {
  const std::filesystem::path path = examples()[size_t(state.range(0))];
  const bool halted = state.range(1) != 0;
  state.SetLabel(path.stem().string() + (halted ? ", halted" : ""));
  double cpu_percent = 0, wakes_per_second = 0, module_seconds = 0;
  for (auto _ : state) {
    auto text = std::make_unique<TextBuffer>();
    auto compiler = std::make_unique<Compiler>();
    testing::load_text(*text, read_file(path));
    testing::ScriptedSystem system437;
    CaseTables cases = build_case_tables(system437);
    const CompileResult& result = compile_program(*text, cases, *compiler);

    auto stepper = std::make_unique<sim::ModuleStepper>();
    sim::ModuleStepper& processor = *stepper;
    auto clock = std::make_unique<BenchClock>();
    BenchClock& wall = *clock;
    ports::SimulatedPorts ports(ports::Pacing::Paced, ports::VirtualTime::kDefaultAccessNs,
                                std::move(clock));
    sim::WireModule& module =
        ports.attach<sim::WireModule>(sim::kSimulatedModuleSlot, sim::kSimulatedModuleBase,
                                      sim::WireModuleConfig{}, std::move(stepper));
    sim::SimulatedBoard board(ports, module, processor);
    if (halted) board.halt_at_start(true, std::nullopt);
    Link link(ports);
    if (!download_image(link, result.image).started()) {
      state.SkipWithError("the download failed");
      return;
    }
    wall.real = true;

    const auto start = steady_clock::now();
    SleepingKeyboard keys(start + seconds(2));
    testing::ScriptedDisplay display;
    testing::ScriptedSystem system;
    Console console(display, keys, system);
    console.set_background(&board);
    const uint64_t module_start = ports.time().now_ns();
    const double cpu_before = cpu_seconds();
    try {
      console.wait_key();
    } catch (const MeasureEnd&) {
    }
    const double cpu = cpu_seconds() - cpu_before;
    const double wall_seconds = duration<double>(steady_clock::now() - start).count();
    cpu_percent = 100 * cpu / wall_seconds;
    wakes_per_second = keys.wakes / wall_seconds;
    module_seconds = double(ports.time().now_ns() - module_start) / 1e9;
  }
  state.counters["cpu_percent"] = cpu_percent;
  state.counters["wakes_per_s"] = wakes_per_second;
  state.counters["module_s"] = module_seconds;
}
BENCHMARK(BM_ModuleInTheBackground)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(examples().size()) - 1, 1), {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A blink that also sends DEBUG records and SEROUT text, downloaded into an
// unpaced simulated module and run for half a minute of module time: a
// screenful of DEBUG rows and SEROUT, a full pin history and 256 records
// kept.
struct RunningBlink {
  RunningBlink() {
    testing::load_text(
        *text,
        "again: HIGH 0 : PAUSE 200 : DEBUG B0, PIN0 : SEROUT 1, N2400, (\"Hi\", 13)\n"
        "B0 = B0 + 1 : LOW 0 : PAUSE 200 : GOTO again");
    testing::ScriptedSystem system437;
    CaseTables cases = build_case_tables(system437);
    const CompileResult& result = compile_program(*text, cases, *compiler);
    Link link(*simulated);
    download_image(link, result.image);
    run_on(30'000'000'000);
    console.screen.init_video();
    desk.downloaded(sim::kSimulatedModuleBase, result,
                    eeprom_use(result.program_bits, result.data_locations));
  }
  void run_on(uint64_t ns) {
    simulated->time().advance(ns);
    simulated->port(sim::kSimulatedModuleSlot).line();
  }

  std::unique_ptr<TextBuffer> text = std::make_unique<TextBuffer>();
  std::unique_ptr<Compiler> compiler = std::make_unique<Compiler>();
  std::unique_ptr<sim::ModuleStepper> owned = std::make_unique<sim::ModuleStepper>();
  sim::ModuleStepper& processor = *owned;
  std::unique_ptr<ports::SimulatedPorts> simulated =
      sim::make_simulated_module_ports(ports::Pacing::Unpaced, std::move(owned));
  sim::SimulatedBoard board{*simulated, sim::simulated_module(*simulated), processor};
  testing::ScriptedHost host;
  Console console{host.display(), host.keyboard(), host.system()};
  ModuleDesk desk;
};

// A Module window over the board of a running blink, drawn again after
// each change: the outside level of pin 7 flipped, and every so often a
// record more in the DEBUG rows and a byte more of SEROUT.
void BM_ModuleWindowRedraw(benchmark::State& state) {
  RunningBlink blink;
  ModuleWindow window(blink.console, &blink.board, blink.desk, sim::simulated_link_notice());
  window.open();
  bool level = false;
  int64_t redraws = 0;
  for (auto _ : state) {
    level = !level;
    blink.board.set_outside_level(7, level);
    if (window.refresh()) ++redraws;
  }
  if (redraws != state.iterations()) state.SkipWithError("a change was not drawn");
  state.counters["debug_records"] = blink.board.view().records;
}
BENCHMARK(BM_ModuleWindowRedraw)->Unit(benchmark::kMicrosecond);

// The timeline (argument 0) or the plot (1) of the running blink on the 1 s
// span, where every 20 ms of module time moves it on by a cell: one frame
// each, the look at the board that finds the change included. They are
// drawn at most 25 times a second: `core_percent` is what that costs.
void BM_TimeChartFrame(benchmark::State& state) {
  RunningBlink blink;
  blink.desk.timeline_span = 0;
  blink.desk.plot_span = 0;
  TimelineWindow timeline(blink.console, blink.board, blink.desk);
  PlotWindow plot(blink.console, blink.board, blink.desk);
  const bool plotted = state.range(0) != 0;
  state.SetLabel(plotted ? "plot" : "timeline");
  plotted ? plot.open() : timeline.open();
  int64_t frames = 0;
  const double cpu_before = cpu_seconds();
  for (auto _ : state) {
    blink.run_on(platform::PinSlots::kSlotNs);
    if (plotted ? plot.stale() && plot.refresh() : timeline.stale() && timeline.refresh()) ++frames;
  }
  const double frame_seconds = (cpu_seconds() - cpu_before) / double(state.iterations());
  if (frames != state.iterations()) state.SkipWithError("a cell's move was not drawn");
  // The CPU time of a frame, 25 frames a second, in percent of a core.
  state.counters["core_percent"] = frame_seconds * 25 * 100;
}
BENCHMARK(BM_TimeChartFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brimo::test
