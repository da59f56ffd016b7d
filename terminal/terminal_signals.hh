#pragma once
// The terminal's side of signal handling. Handlers only record: every
// signal that would end the program (SIGHUP, SIGTERM, SIGINT, SIGQUIT,
// SIGPIPE, SIGALRM, SIGUSR1 and the rest) becomes a pending end
// (check_pending_signal throws it), SIGWINCH a pending resize, SIGTSTP and
// SIGCONT a pending stop and continue; all of them also wake a key wait
// through a pipe. SIGXFSZ is ignored, so a write past the file size limit
// fails as a write. A crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) gives
// the terminal back with bytes prepared in advance, then takes its normal
// course.
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace brimo::terminal {

void install_signal_handlers();

// The descriptor that becomes readable when a signal arrives (-1 before
// install_signal_handlers); drain_signal_wake empties it.
int signal_wake_fd();
void drain_signal_wake();

// Whether the terminal changed size since the last call.
bool take_resize();

// Whether a stop (SIGTSTP) or a continue (SIGCONT) came since the last call.
bool take_stop();
bool take_continue();
// Stops the program as SIGTSTP does by default; returns once it is
// continued.
void stop_now();

// What a crash sends to the terminal and the modes it puts back.
void arm_terminal_restore(int fd, std::string_view bytes, const termios& modes);
void disarm_terminal_restore();

// What a crash runs first, before the terminal is given back (the emergency
// copy of the text): it keeps the user's work, using async-signal-safe calls
// only, and may leave a line of at most capacity bytes, without a line end,
// to show once the terminal is back; it returns the line's length. Null:
// nothing to run.
using CrashAction = size_t (*)(int signal, char* message, size_t capacity);
void set_crash_action(CrashAction action);

}  // namespace brimo::terminal
