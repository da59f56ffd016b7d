// brimoc run as a user runs it: the binary started on an example for 10 s
// of module time, its output thrown away. Target: examples/blink.bas (a
// DEBUG record every 0.2 s, PAUSE between them) in at most 20 ms, start-up
// included; the link skips through the waits as it does for a program
// without DEBUG.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

void BM_BrimocRun(benchmark::State& state, const char* example, const char* seconds) {
  const std::string brimoc = BRIMO_BINARY_DIR "/brimoc";
  const std::string file = std::string(BRIMO_SOURCE_DIR "/examples/") + example;
  std::vector<std::string> args = {brimoc, "run", file, "--seconds", seconds};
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("brimoc run failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK_CAPTURE(BM_BrimocRun, blink_10s, "blink.bas", "10")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BrimocRun, blink_hour, "blink.bas", "3600")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
