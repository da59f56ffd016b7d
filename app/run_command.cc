#include "app/run_command.hh"

#include "app/compile_error_box.hh"
#include "app/program.hh"
#include "compiler/compile_program.hh"
#include "link/pot_program.hh"
#include "windows/download_window.hh"
#include "windows/pot_tool.hh"

namespace brimo {

namespace {

// The desk learns of the program the module now runs (a compiled one, or
// the Pot tool's with its 14 bytes and its pin at location 0); the DEBUG
// window hears when it stops.
ModuleWatch module_watch(Program& program, const CompileResult& result, bool compiled) {
  ModuleWatch watch;
  watch.started = [&program, &result, compiled](LinkPort port) {
    const uint16_t bits = compiled ? result.program_bits : uint16_t(kPotProgramBytes * 8);
    program.desk.downloaded(port, result, eeprom_use(bits, result.data_locations), compiled);
  };
  watch.stopped = [&program] { return untold_stop(program.desk, program.host.module_board()); };
  return watch;
}

}  // namespace

void run_command(Program& program) {
  const CompileResult* result = nullptr;
  try {
    result = &compile_program(program.editor.text, program.console.cases, program.compiler);
  } catch (const CompileError& error) {
    show_compile_error(program.console, program.editor, error);
    return;
  }
  const ModuleWatch watch = module_watch(program, *result, true);
  download_program(program.console, program.link, DownloadMode::Run, *result, &watch);
}

void pot_command(Program& program) {
  const ModuleWatch watch = module_watch(program, program.compiler.result, false);
  pot_tool(program.console, program.link, program.compiler.result, &watch);
}

}  // namespace brimo
