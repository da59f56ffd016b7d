#pragma once
// The file commands as GlobalKeys binds them: Alt-L (also the startup load of
// the command-line file), Alt-S and Alt-Q.
namespace brimo {

struct Program;

void load_command(Program& program);
void save_command(Program& program);
void quit_program_command(Program& program);

}  // namespace brimo
