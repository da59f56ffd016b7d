// brimo: edit, compile, download and debug programs for the BASIC Brimo module.
#include "app/command_line.hh"
#include "app/program.hh"
#include "app/real_host.hh"

int main(int argc, char** argv) {
  auto host = brimo::make_real_host();
  brimo::Program program(*host);
  const brimo::CommandLine line = brimo::make_command_line(argc, argv);
  return brimo::run_program(program, line.tail, line.directory);
}
