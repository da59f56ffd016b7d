// Any arguments make a tail of at most 127 characters and its CR, with a
// directory only when a name needed one; any tail parses to a stored name or
// a command-line error, and the name stays NUL-terminated within its 33 bytes.
#include "app/command_line.hh"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.hh"
#include "testing/scripted.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static brimo::testing::ScriptedHost host;
  // The input's NUL bytes split it into arguments, as argv holds them.
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back() += char(data[i]);
  }
  std::vector<const char*> argv = {"brimo"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  const brimo::CommandLine line = brimo::make_command_line(int(argv.size()), argv.data());
  if (line.tail.empty() || line.tail.size() > 128 || line.tail.back() != '\r') std::abort();

  for (const std::string& tail :
       {line.tail,
        std::string(reinterpret_cast<const char*>(data), size > 127 ? 127 : size) + '\r'}) {
    brimo::Program program(host);
    brimo::parse_command_line(tail, program.console.cases, program.files, program.console.screen);
    if (program.files.file_name[32] != 0) std::abort();
  }
  return 0;
}
