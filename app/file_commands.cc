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

// Each file command may change the current name: the emergency copy's
// place follows it.
void load_command(Program& program) {
  FileContext context = file_context(program);
  file_dialog(context, load_task(program.files));
  program.emergency.prepare(program.files, program.host.files());
}

void save_command(Program& program) {
  FileContext context = file_context(program);
  file_dialog(context, FileTask::Save);
  program.emergency.prepare(program.files, program.host.files());
}

void quit_program_command(Program& program) {
  FileContext context = file_context(program);
  quit_command(context);
  program.emergency.prepare(program.files, program.host.files());
}

}  // namespace brimo
