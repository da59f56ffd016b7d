// brimo: edit, compile, download and debug programs for the BASIC Brimo module.
#include <memory>

#include "app/command_line.hh"
#include "app/program.hh"
#include "app/real_host.hh"

int main(int argc, char** argv) {
  auto host = brimo::make_real_host();
  // The program's records are tens of kilobytes: on the heap, so that the
  // stack keeps its room for the work (the terminal library alone takes
  // some 75 KB of it to read a terminal description).
  auto program = std::make_unique<brimo::Program>(*host);
  const brimo::CommandLine line = brimo::make_command_line(argc, argv);
  return brimo::run_program(*program, line);
}
