#include "app/run_command.hh"

#include "app/compile_error_box.hh"
#include "app/program.hh"
#include "compiler/compile_program.hh"

namespace brimo {

void run_command(Program& program) {
  try {
    compile_program(program.editor.text, program.console.cases, program.compiler);
  } catch (const CompileError& error) {
    show_compile_error(program.console, program.editor, error);
  }
}

}  // namespace brimo
