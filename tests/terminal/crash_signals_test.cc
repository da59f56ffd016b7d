// What a crash does before it takes its course: the crash action first (it
// keeps the text), then the bytes that give the terminal back, then the
// action's line; an action that faults itself still lets the terminal be
// given back. Each case crashes a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "terminal/terminal_signals.hh"

namespace brimo::terminal {
namespace {

int output_fd = -1;

size_t note_and_say(int sig, char* message, size_t capacity) {
  (void)!::write(output_fd, "[copy]", 6);
  return size_t(std::snprintf(message, capacity, "crashed on %d", sig));
}

size_t fault_again(int, char*, size_t) {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
  return 0;
}

// Runs out of stack: deeper than any limit lets it.
volatile int deepest = 1 << 30;
[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[4096];
  frame[0] = char(depth);
  if (depth >= deepest) return frame[0];
  return recurse(depth + 1) + frame[0];
}

// Crashes a child with the action and returns what reached the terminal
// (a file here) and the signal the child ended by; sig 0 runs out of stack.
std::pair<std::string, int> crash_with(CrashAction action, int sig) {
  char path[] = "/tmp/brimo-crash-XXXXXX";
  const int fd = mkstemp(path);
  const pid_t pid = fork();
  if (pid == 0) {
    output_fd = fd;
    install_signal_handlers();
    termios modes{};
    arm_terminal_restore(fd, "[terminal back]", modes);
    set_crash_action(action);
    if (sig == 0) {
      rlimit small{256 * 1024, 256 * 1024};
      setrlimit(RLIMIT_STACK, &small);
      _exit(recurse(0));
    }
    raise(sig);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::string seen(4096, '\0');
  seen.resize(size_t(std::max<ssize_t>(pread(fd, seen.data(), seen.size(), 0), 0)));
  ::close(fd);
  ::unlink(path);
  return {seen, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

TEST(CrashSignals, TheActionComesFirstThenTheTerminalThenItsLine) {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    const auto [seen, ended_by] = crash_with(note_and_say, sig);
    EXPECT_EQ(seen, "[copy][terminal back]crashed on " + std::to_string(sig) + "\r\n") << sig;
    EXPECT_EQ(ended_by, sig);
  }
}

TEST(CrashSignals, AStackThatRanOutStillKeepsTheTextAndGivesTheTerminalBack) {
  const auto [seen, ended_by] = crash_with(note_and_say, 0);
  EXPECT_EQ(seen, "[copy][terminal back]crashed on " + std::to_string(SIGSEGV) + "\r\n");
  EXPECT_EQ(ended_by, SIGSEGV);
}

TEST(CrashSignals, AnActionThatFaultsStillGivesTheTerminalBack) {
  // The fault of the action is another signal, or the same one again.
  for (int sig : {SIGABRT, SIGSEGV}) {
    const auto [seen, ended_by] = crash_with(fault_again, sig);
    EXPECT_EQ(seen, "[terminal back]") << sig;
    EXPECT_EQ(ended_by, SIGSEGV) << sig;
  }
}

}  // namespace
}  // namespace brimo::terminal
