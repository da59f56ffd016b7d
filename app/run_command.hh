#pragma once
// Alt-R: compile the program's text; a compile error is shown in its box with
// the offending token selected, a clean compile is downloaded into the module
// and run, with the DEBUG display when the program has DEBUG statements.
// With breakpoints set, the simulated module halts at the first it comes to,
// the DEBUG display closes by itself and the editor shows where it is held.
// Alt-P: the Pot tool, which downloads its own measuring program.
#include <cstdint>

namespace brimo {

struct Program;

void run_command(Program& program);
void pot_command(Program& program);

// How a program starts on the simulated module to be stepped through.
enum class StartStepping {
  Halted,  // before its first statement
  ToLine,  // running to the statement on a line, or the first after it
  Running  // running on, until a breakpoint
};
// Compiles the text and downloads it to step through, without the DEBUG
// window; the editor then shows the session.
void start_stepping(Program& program, StartStepping how, uint16_t line = 0);

}  // namespace brimo
