// Drawing a dialog: a box with its texts, as every message of the program is drawn.
#include "console/console.hh"

#include <benchmark/benchmark.h>

#include "testing/scripted.hh"

using namespace std::literals;

static void BM_OpenBoxWithTexts(benchmark::State& state) {
  brimo::testing::ScriptedHost host;
  brimo::Console console(host.display(), host.keyboard(), host.system());
  console.screen.init_video();
  for (auto _ : state) {
    // clang-format off
    console.open_box(32, 5,
                     "\x0C\x00" TEXT_DIALOG "Filename~"
                     "\x00\x04" TEXT_KEY "ENTER" TEXT_DIALOG " Go   " TEXT_KEY "ESC" TEXT_DIALOG
                     " Cancel~"
                     "\x1C\x04" TEXT_TITLE "Load~~"sv);
    benchmark::DoNotOptimize(host.screen.grid.data());
    // clang-format on
  }
}
BENCHMARK(BM_OpenBoxWithTexts);
