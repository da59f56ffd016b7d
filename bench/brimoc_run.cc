// brimoc run as a user runs it: the binary started on a program, its output
// thrown away, start-up included. Targets:
// - examples/blink.bas (a DEBUG record every 0.2 s, PAUSE between them) for
//   10 s of module time in at most 20 ms; the link skips through the waits
//   as it does for a program without DEBUG;
// - the trace (--vcd) of a 60-second run of a SOUND loop written in under
//   1 s: its highest note, 10 kHz, is the densest square wave SOUND plays
//   (1.2 million edges a minute, every one of them in the trace), and a
//   melody of tones, noise and silence.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs brimoc run FILE ARGS... once per iteration; a run ends at END or when
// its time is up.
void run_brimoc(benchmark::State& state, const std::string& file, std::vector<std::string> args) {
  const std::string brimoc = BRIMO_BINARY_DIR "/brimoc";
  args.insert(args.begin(), {brimoc, "run", file});
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, brimoc.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start brimoc");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 4)) {
      state.SkipWithError("brimoc run failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

void BM_BrimocRun(benchmark::State& state, const char* example, const char* seconds) {
  run_brimoc(state, std::string(BRIMO_SOURCE_DIR "/examples/") + example, {"--seconds", seconds});
}
BENCHMARK_CAPTURE(BM_BrimocRun, blink_10s, "blink.bas", "10")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BrimocRun, blink_hour, "blink.bas", "3600")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A minute of a SOUND loop, traced; the trace's size as a counter.
void BM_BrimocSoundTrace(benchmark::State& state, const char* notes) {
  char pattern[] = "/tmp/brimo-bench-XXXXXX";
  if (!::mkdtemp(pattern)) {
    state.SkipWithError("no scratch directory");
    return;
  }
  const fs::path dir = pattern;
  std::ofstream(dir / "sound.bas") << "again: SOUND 4, (" << notes << ")\r\nGOTO again\r\n";
  run_brimoc(state, (dir / "sound.bas").string(),
             {"--seconds", "60", "--vcd", (dir / "sound.vcd").string()});
  std::error_code ec;
  state.counters["trace_bytes"] = double(fs::file_size(dir / "sound.vcd", ec));
  fs::remove_all(dir, ec);
}
BENCHMARK_CAPTURE(BM_BrimocSoundTrace, highest_tone_60s, "127, 250")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BrimocSoundTrace, melody_60s, "100, 10, 0, 5, 120, 10, 250, 5")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
