#include "windows/module_desk.hh"

namespace brimo {

void ModuleDesk::downloaded(LinkPort port, const CompileResult& result, const EepromUse& eeprom,
                            bool own_debug_table) {
  program.downloaded = true;
  program.port = port;
  program.eeprom = eeprom;
  program.source = result.source;
  program.debug = own_debug_table ? result.debug : DebugTable{};
}

std::string stop_text(const ModuleProgram& program, const platform::BoardView& view) {
  std::string text(view.fault_reason);
  if (std::optional<StatementPlace> place = program.source.find(BitAddress(view.fault_address)))
    text += " at line " + std::to_string(place->line);
  return text;
}

std::optional<std::string> untold_stop(ModuleDesk& desk, platform::ModuleBoard* board) {
  if (!board) return std::nullopt;
  const platform::BoardView view = board->view();
  if (view.state != platform::BoardState::Stopped || view.program == desk.told_stop)
    return std::nullopt;
  desk.told_stop = view.program;
  return stop_text(desk.program, view);
}

}  // namespace brimo
