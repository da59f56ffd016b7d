#include "app/run_command.hh"

#include "app/compile_error_box.hh"
#include "app/program.hh"
#include "compiler/compile_program.hh"
#include "link/download_window.hh"
#include "link/pot_tool.hh"

namespace brimo {

void run_command(Program& program) {
  const CompileResult* result = nullptr;
  try {
    result = &compile_program(program.editor.text, program.console.cases, program.compiler);
  } catch (const CompileError& error) {
    show_compile_error(program.console, program.editor, error);
    return;
  }
  download_program(program.console, program.link, DownloadMode::Run, *result);
}

void pot_command(Program& program) {
  pot_tool(program.console, program.link, program.compiler.result);
}

}  // namespace brimo
