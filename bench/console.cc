// Drawing a dialog: a box with its texts, as every message of the program is drawn.
#include <benchmark/benchmark.h>

#include "console/console.hh"
#include "platform/scripted.hh"

using namespace std::literals;

static void BM_OpenBoxWithTexts(benchmark::State& state) {
  brimo::platform::ScriptedMachine machine;
  brimo::Console console(machine.display(), machine.keyboard(), machine.system());
  console.screen.init_video();
  for (auto _ : state) {
    console.open_box(32, 5,
                     "\x0C\x00" TEXT_DIALOG "Filename~"
                     "\x00\x04" TEXT_KEY "ENTER" TEXT_DIALOG " Go   " TEXT_KEY "ESC" TEXT_DIALOG
                     " Cancel~"
                     "\x1C\x04" TEXT_TITLE "Load~~"sv);
    benchmark::DoNotOptimize(machine.screen.grid.data());
  }
}
BENCHMARK(BM_OpenBoxWithTexts);
