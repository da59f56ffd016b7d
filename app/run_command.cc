#include "app/run_command.hh"

#include <optional>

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
  const uint32_t revision = program.editor.text.revision();
  watch.started = [&program, &result, compiled, revision](LinkPort port) {
    const uint16_t bits = compiled ? result.program_bits : uint16_t(kPotProgramBytes * 8);
    program.desk.downloaded(port, result, eeprom_use(bits, result.data_locations), compiled,
                            compiled ? std::optional<uint32_t>(revision) : std::nullopt);
  };
  watch.stopped = [&program] { return untold_stop(program.desk, program.host.module_board()); };
  return watch;
}

// The text compiled; a compile error is shown, and nothing comes back.
const CompileResult* compile_text(Program& program) {
  try {
    return &compile_program(program.editor.text, program.console.cases, program.compiler);
  } catch (const CompileError& error) {
    show_compile_error(program.console, program.editor, error);
    return nullptr;
  }
}

}  // namespace

void run_command(Program& program) {
  const CompileResult* result = compile_text(program);
  if (!result) return;
  platform::ModuleBoard* board = program.host.module_board();
  // With breakpoints the run is a session of stepping: the module halts at
  // them, and at a fault as at them; without, Alt-R is what it always was.
  const bool stepping = board && !program.editor.stepping.breakpoints.empty();
  program.stepping.set_breakpoints(result->source);
  program.editor.stepping.session = false;
  if (board) board->halt_at_start(false, std::nullopt);
  ModuleWatch watch = module_watch(program, *result, true);
  watch.halted = [board, stepping] {
    const platform::BoardState state = board ? board->view().state : platform::BoardState{};
    return state == platform::BoardState::Halted ||
           (stepping && state == platform::BoardState::Stopped);
  };
  download_program(program.console, program.link, DownloadMode::Run, *result, &watch);
  if (!stepping) return;
  program.editor.stepping.session = true;
  program.stepping.show_stop();
}

void start_stepping(Program& program, StartStepping how, uint16_t line) {
  platform::ModuleBoard* board = program.host.module_board();
  if (!board) return;
  const CompileResult* result = compile_text(program);
  if (!result) return;
  program.stepping.set_breakpoints(result->source);
  std::optional<uint16_t> target;
  if (how == StartStepping::ToLine) {
    if (std::optional<StatementPlace> place = result->source.statement_from_line(line))
      target = place->bit.value();
  }
  board->halt_at_start(how != StartStepping::Running, target);
  const ModuleWatch watch = module_watch(program, *result, true);
  if (!download_program(program.console, program.link, DownloadMode::Step, *result, &watch)) return;
  program.editor.stepping.session = true;
  program.stepping.show_stop();
}

void pot_command(Program& program) {
  program.editor.stepping.session = false;
  if (platform::ModuleBoard* board = program.host.module_board())
    board->halt_at_start(false, std::nullopt);
  const ModuleWatch watch = module_watch(program, program.compiler.result, false);
  pot_tool(program.console, program.link, program.compiler.result, &watch,
           program.host.module_board());
}

}  // namespace brimo
