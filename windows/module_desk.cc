#include "windows/module_desk.hh"

namespace brimo {

void ModuleDesk::downloaded(LinkPort port, const CompileResult& result, const EepromUse& eeprom,
                            bool own_debug_table, std::optional<uint32_t> text_revision) {
  program.downloaded = true;
  program.port = port;
  program.eeprom = eeprom;
  program.source = own_debug_table ? result.source : SourceMap{};
  program.debug = own_debug_table ? result.debug : DebugTable{};
  program.names = own_debug_table ? result.names : VariableNames{};
  program.from_text = text_revision.has_value();
  program.text_revision = text_revision.value_or(0);
}

std::string stop_text(const ModuleProgram& program, const platform::BoardView& view) {
  std::string text(view.fault_reason);
  if (std::optional<StatementPlace> place = program.source.find(BitAddress(view.fault_address)))
    text += " at line " + std::to_string(place->line);
  return text;
}

std::string module_time_text(uint64_t tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

std::optional<uint16_t> statement_line(const ModuleProgram& program, uint16_t address) {
  const std::optional<StatementPlace> place = program.source.statement_at(BitAddress(address));
  if (!place) return std::nullopt;
  return place->line;
}

namespace {

const char* halt_reason(platform::BoardHalt halt) {
  switch (halt) {
    case platform::BoardHalt::Start:
      return "ready to step";
    case platform::BoardHalt::Breakpoint:
      return "breakpoint";
    case platform::BoardHalt::Step:
      return "step";
    case platform::BoardHalt::Pause:
      return "paused";
    case platform::BoardHalt::Reset:
      return "reset";
    case platform::BoardHalt::None:
      break;
  }
  return "";
}

}  // namespace

std::string halt_text(const ModuleProgram& program, const platform::BoardView& view) {
  std::string text;
  const bool inside = view.busy_left_ns > 0;
  const uint16_t address = inside ? view.busy_address : view.pc;
  if (std::optional<uint16_t> line = statement_line(program, address))
    text = (inside ? "in line " : "at line ") + std::to_string(*line);
  else
    text = (inside ? "in the statement at bit " : "at bit ") + std::to_string(address);
  if (inside)
    text += ", " + module_time_text((view.busy_left_ns + 50'000'000) / 100'000'000) + " left";
  return text + ": " + halt_reason(view.halt);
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
