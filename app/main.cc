// brimo: edit, compile, download and debug programs for the BASIC Brimo module.
#include "app/command_line.hh"
#include "app/program.hh"
#include "app/real_host.hh"

int main(int argc, char** argv) {
  auto host = brimo::make_real_host();
  brimo::Program program(*host);
  return brimo::run_program(program, brimo::make_command_tail(argc, argv));
}
