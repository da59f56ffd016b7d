// Any command tail parses to a stored name or a command-line error; the name
// stays NUL-terminated within its 33 bytes.
#include "app/command_line.hh"

#include <cstdlib>
#include <string>

#include "app/program.hh"
#include "testing/scripted.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static brimo::testing::ScriptedHost host;
  brimo::Program program(host);
  std::string tail(reinterpret_cast<const char*>(data), size > 127 ? 127 : size);
  tail += '\r';
  brimo::parse_command_line(tail, program.console.cases, program.files, program.console.screen);
  if (program.files.file_name[32] != 0) std::abort();
  return 0;
}
