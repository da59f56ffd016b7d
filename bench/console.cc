// Drawing a dialog: a box with its texts, as every message of the program is drawn.
#include "console/console.hh"

#include <benchmark/benchmark.h>

#include "testing/scripted.hh"

namespace {
// The Load box's texts.
constexpr auto kLoadBox = brimo::joined(
    std::array<brimo::PlacedRun, 1>{
        {{brimo::Column(12), 0, brimo::ColourRole::DialogText, "Filename"}}},
    brimo::go_cancel_hints(4),
    std::array<brimo::PlacedRun, 1>{
        {{brimo::Column(28), 4, brimo::ColourRole::TitleText, "Load"}}});
}  // namespace

static void BM_OpenBoxWithTexts(benchmark::State& state) {
  brimo::testing::ScriptedHost host;
  brimo::Console console(host.display(), host.keyboard(), host.system());
  console.screen.init_video();
  for (auto _ : state) {
    console.open_box(32, 5, kLoadBox);
    benchmark::DoNotOptimize(host.screen.grid.data());
  }
}
BENCHMARK(BM_OpenBoxWithTexts);
