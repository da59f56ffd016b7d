#pragma once
// Alt-R: compile the program's text; a compile error is shown in its box with
// the offending token selected, a clean compile is downloaded into the module
// and run, with the DEBUG display when the program has DEBUG statements.
// Alt-P: the Pot tool, which downloads its own measuring program.
namespace brimo {

struct Program;
void run_command(Program& program);
void pot_command(Program& program);

}  // namespace brimo
