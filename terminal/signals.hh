#pragma once
// Signals that ask the program to end (SIGHUP, SIGTERM and every other whose
// default action would end it) are only recorded by their handler; the
// program acts on them where it waits: key waits and polls and the link's
// busy loops call check_pending_signal, which throws SignalExit
// (platform/keyboard.hh) once one has arrived.
namespace brimo::terminal {

void check_pending_signal();

}  // namespace brimo::terminal
