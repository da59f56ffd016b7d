#include "app/file_commands.hh"

#include "app/program.hh"
#include "files/file_dialog.hh"
#include "files/quit_command.hh"

namespace brimo {

namespace {

FileContext file_context(Program& program) {
  return FileContext{program.console, program.files, program.editor, program.host.files(),
                     program.load_area};
}

}  // namespace

void load_command(Program& program) {
  FileContext context = file_context(program);
  file_dialog(context);
}

void save_command(Program& program) {
  program.files.save_requested = true;
  FileContext context = file_context(program);
  file_dialog(context);
}

void quit_program_command(Program& program) {
  FileContext context = file_context(program);
  quit_command(context);
}

}  // namespace brimo
