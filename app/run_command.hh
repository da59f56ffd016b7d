#pragma once
// Alt-R: compile the program's text; a compile error is shown in its box with
// the offending token selected.
namespace brimo {

struct Program;
void run_command(Program& program);

}  // namespace brimo
