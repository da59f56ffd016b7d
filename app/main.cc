// brimo: edit, compile, download and debug programs for the BASIC Brimo module.
#include "app/brimo_machine.hh"
#include "app/command_line.hh"
#include "app/program.hh"

int main(int argc, char** argv) {
  auto machine = brimo::make_brimo_machine();
  brimo::Program program(*machine);
  const brimo::CommandLine line = brimo::make_command_line(argc, argv);
  return brimo::run_program(program, line.tail, line.directory);
}
