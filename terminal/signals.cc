// Signal handlers can reach nothing but file-scope state, so this file keeps
// the little that they record: the pending end, the pending resize, the wake
// pipe, and what a crash runs to keep the text and to give the terminal back.
#include "terminal/signals.hh"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include "platform/keyboard.hh"
#include "terminal/terminal_signals.hh"

namespace brimo::terminal {

namespace {

volatile sig_atomic_t pending_end = 0;
volatile sig_atomic_t pending_resize = 0;
volatile sig_atomic_t pending_stop = 0;
volatile sig_atomic_t pending_continue = 0;
int wake_pipe[2] = {-1, -1};

struct CrashRestore {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  char bytes[256] = {};
  size_t length = 0;
  termios modes{};
};
CrashRestore crash_restore;
std::atomic<CrashAction> crash_action{nullptr};

// A stack of its own for the crash handler, so that a stack that ran out
// (deep recursion, a small ulimit -s) still has its text kept and the
// terminal given back.
alignas(16) char crash_stack[64 * 1024];

// The crash handler for one signal, as install_signal_handlers sets it, or
// the signal's own action.
void crash_handler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = handler == SIG_DFL ? 0 : int(SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  sigaction(sig, &sa, nullptr);
}

void wake() {
  if (wake_pipe[1] >= 0) {
    char b = 1;
    (void)!::write(wake_pipe[1], &b, 1);
  }
}

void on_end(int sig) {
  if (pending_end == 0) pending_end = sig;
  wake();
}

void on_resize(int) {
  pending_resize = 1;
  wake();
}

void on_stop(int) {
  pending_stop = 1;
  wake();
}

void on_continue(int) {
  pending_continue = 1;
  wake();
}

void on_crash(int sig) {
  // The user's work first: the terminal may not take the bytes below.
  static char message[2048];
  size_t length = 0;
  if (CrashAction action = crash_action.exchange(nullptr)) {
    // Should the action itself fault, the terminal is still given back.
    crash_handler(sig, on_crash);
    length = std::min(action(sig, message, sizeof message - 2), sizeof message - 2);
    if (length > 0) {
      message[length++] = '\r';
      message[length++] = '\n';
    }
  }
  int fd = STDERR_FILENO;
  if (crash_restore.armed) {
    crash_restore.armed = 0;
    fd = crash_restore.fd;
    (void)!::write(crash_restore.fd, crash_restore.bytes, crash_restore.length);
    tcsetattr(crash_restore.fd, TCSANOW, &crash_restore.modes);
  }
  if (length > 0) (void)!::write(fd, message, length);
  // The signal now does what it always does.
  crash_handler(sig, SIG_DFL);
  raise(sig);
}

// Every signal whose default action ends the program (the crash signals and
// SIGKILL apart) asks it to end: the terminal is given back and the text
// kept, whoever sends it. One that the program was started with ignored
// (nohup's SIGHUP) stays ignored.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGTERM, SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGTRAP, SIGSYS,  SIGIO,   SIGPWR,  SIGSTKFLT,
};

void handle_unless_ignored(int sig, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void handle(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void check_pending_signal() {
  if (pending_end != 0) throw platform::SignalExit{int(pending_end)};
}

void install_signal_handlers() {
  if (wake_pipe[0] < 0 && pipe(wake_pipe) == 0) {
    for (int fd : wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // No SA_RESTART: a wait that a signal interrupts comes back to look.
  for (int sig : kEndingSignals) handle_unless_ignored(sig, on_end);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) handle_unless_ignored(sig, on_end);
  // A write past the file size limit fails as a write error, so a save that
  // runs into it is reported and the text stays.
  handle(SIGXFSZ, SIG_IGN, 0);
  handle(SIGWINCH, on_resize, 0);
  // A stop is taken at the next key wait, where the terminal can be given
  // back first; a continue after a stop from outside sets it up again.
  handle(SIGTSTP, on_stop, 0);
  handle(SIGCONT, on_continue, 0);
  stack_t alternate{};
  alternate.ss_sp = crash_stack;
  alternate.ss_size = sizeof crash_stack;
  sigaltstack(&alternate, nullptr);
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
    handle(sig, on_crash, int(SA_RESETHAND | SA_NODEFER | SA_ONSTACK));
}

int signal_wake_fd() {
  return wake_pipe[0];
}

void drain_signal_wake() {
  char buf[64];
  if (wake_pipe[0] >= 0) {
    while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
  }
}

bool take_resize() {
  if (pending_resize == 0) return false;
  pending_resize = 0;
  return true;
}

bool take_stop() {
  if (pending_stop == 0) return false;
  pending_stop = 0;
  return true;
}

bool take_continue() {
  if (pending_continue == 0) return false;
  pending_continue = 0;
  return true;
}

void stop_now() {
  struct sigaction own {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &own);
  sigset_t tstp, before;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &before);
  raise(SIGTSTP);
  // Here again after SIGCONT.
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &own, nullptr);
}

void arm_terminal_restore(int fd, std::string_view bytes, const termios& modes) {
  crash_restore.armed = 0;
  crash_restore.fd = fd;
  crash_restore.length = std::min(bytes.size(), sizeof crash_restore.bytes);
  std::memcpy(crash_restore.bytes, bytes.data(), crash_restore.length);
  crash_restore.modes = modes;
  crash_restore.armed = 1;
}

void set_crash_action(CrashAction action) {
  crash_action = action;
}

void disarm_terminal_restore() {
  crash_restore.armed = 0;
}

}  // namespace brimo::terminal
