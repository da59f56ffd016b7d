// brimo: edit, compile, download and debug programs for the BASIC Brimo module.
#include "app/command_line.hh"
#include "app/program.hh"
#include "platform/real_machine.hh"

int main(int argc, char** argv) {
  auto machine = brimo::platform::make_real_machine();
  brimo::Program program(*machine);
  return brimo::run_program(program, brimo::make_command_tail(argc, argv));
}
