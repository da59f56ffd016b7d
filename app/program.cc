#include "app/program.hh"

#include "app/assist_mode.hh"
#include "app/command_line.hh"
#include "app/emergency_copy.hh"
#include "app/file_commands.hh"
#include "app/help_command.hh"
#include "app/module_command.hh"
#include "app/run_command.hh"
#include "app/settings.hh"
#include "codepage/cp437.hh"
#include "console/program_exit.hh"

namespace brimo {

namespace {

// clang-format off
const DispatchEntry<GlobalCommand> kGlobalKeys[] = {
    {key::AltP, pot_command},
    {key::AltR, run_command},
    {key::AltL, load_command},
    {key::AltS, save_command},
    {key::AltQ, quit_program_command},
    // Beyond the table of the original design: assist mode, the Module
    // window, help, stepping, and the news the editor's key wait brings (no
    // key has its code).
    {key::AltH, assist_command},
    {key::AltM, module_command},
    {key::F1, help_command},
    // Stepping through the program on the simulated module: the function
    // keys of the IDEs of the module's time, and an Alt letter for each
    // where a terminal keeps function keys for itself.
    {key::F7, step_into_command},
    {key::AltI, step_into_command},
    {key::F8, step_over_command},
    {key::AltO, step_over_command},
    {key::ShiftF8, step_out_command},
    {key::AltU, step_out_command},
    {key::F4, run_to_cursor_command},
    {key::AltT, run_to_cursor_command},
    {key::F9, go_on_command},
    {key::AltE, go_on_command},
    {key::F6, pause_command},
    {key::AltW, pause_command},
    {key::F5, speed_command},
    {key::AltD, speed_command},
    {key::CtrlF8, breakpoint_command},
    {key::AltB, breakpoint_command},
    {key::CtrlF2, reset_command},
    {key::AltA, reset_command},
    {key::News, module_news_command},
};
// clang-format on

}  // namespace

GlobalKeys global_keys() {
  return kGlobalKeys;
}

int run_program(Program& program, const CommandLine& line) {
  if (line.refused.empty()) return run_program(program, line.tail, line.directory);
  print_banner(program.console, program.host.link_notice());
  print_refusal(program.console, line.refused);
  return 0;
}

int run_program(Program& program, std::string_view command_tail, std::string_view directory) {
  Console& console = program.console;
  print_banner(console, program.host.link_notice());
  if (!parse_command_line(command_tail, console.cases, program.files, console.screen)) {
    print_usage(console);
    return 0;
  }
  if (!directory.empty()) {
    const std::string name(directory);
    platform::DosResult entered = program.host.files().change_directory(name.c_str());
    if (!entered.ok()) {
      print_directory_error(console, entered.error, directory);
      return 0;
    }
  }
  if (std::string problem = program.host.full_screen_problem(); !problem.empty()) {
    for (char c : problem + "\r\n") console.put_char(uint8_t(c));
    return 0;
  }
  program.emergency.set_fallbacks(program.host.emergency_directories());
  program.emergency.prepare(program.files, program.host.files());
  // While the editor runs, a crash keeps the text too.
  struct CrashCopy {
    explicit CrashCopy(Program& p) { keep_text_on_crash(&p.emergency, &p.editor.text); }
    ~CrashCopy() { keep_text_on_crash(nullptr, nullptr); }
  } crash_copy(program);
  program.editor.assist.on = load_settings(program.host.settings()).assist;
  console.screen.init_video();
  try {
    GlobalKeyTable<Program> global_commands(program, global_keys());
    editor_loop(console, program.editor, program.files, global_commands);
  } catch (const ProgramExit& end) {
    return end.code;
  } catch (const platform::SignalExit&) {
    // Asked to end from outside: give the screen back, then keep the text.
    console.screen.restore_video();
    if (program.editor.text.modified) {
      // The name may have changed in a dialog the signal ended.
      program.emergency.prepare(program.files, program.host.files());
      // The line names a host path in UTF-8; the console shows code page 437.
      std::string said;
      codepage::cp437_from_utf8(write_emergency_copy(program.emergency, program.editor.text), said);
      for (char c : said + "\r\n") console.put_char(uint8_t(c));
    }
    return 0;
  }
}

}  // namespace brimo
