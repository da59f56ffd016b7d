#pragma once
// What brimo keeps about the module on the desk between windows: the program
// it was last given (where it went, its EEPROM use, where its instructions
// came from in the text, how its DEBUG records read), the Module window's
// chosen pin and SERIN text, and which stop the user has been told of.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "image/compile_result.hh"
#include "image/eeprom_use.hh"
#include "link/link_layer.hh"
#include "platform/module_board.hh"

namespace brimo {

struct ModuleProgram {
  bool downloaded = false;
  LinkPort port = 0;
  EepromUse eeprom;
  SourceMap source;  // empty for a program with no text (the Pot tool's)
  DebugTable debug;
  VariableNames names;
  // Compiled from the editor's text, as it stood at this revision.
  bool from_text = false;
  uint32_t text_revision = 0;
};

struct ModuleDesk {
  static constexpr uint8_t kSerinLength = 42;

  ModuleProgram program;
  uint8_t pin = 0;  // the Module window's chosen pin
  std::array<uint8_t, kSerinLength + 1> serin{};
  // The board's program count whose stop has been shown (0: none yet).
  uint32_t told_stop = 0;
  // What the editor has shown of stepping: the board's halt count, and the
  // program count whose end (END or a fault) it has shown as a stop.
  uint32_t shown_halts = 0;
  uint32_t shown_end = 0;
  // The variable the plot (G in the Module window) showed last, and the
  // spans the plot and the timeline (T) showed, as places in kChartSpans.
  std::optional<uint8_t> plot_variable;
  uint8_t plot_span = 3;      // 10 s
  uint8_t timeline_span = 0;  // 1 s

  // After a download that started the program; a program without DEBUG
  // descriptors of its own (the Pot tool's) has an empty table and no
  // text. A compiled one names the text's revision it came from.
  void downloaded(LinkPort port, const CompileResult& result, const EepromUse& eeprom,
                  bool own_debug_table = true, std::optional<uint32_t> text_revision = {});
};

// "RETURN without GOSUB at line 12": a stopped program's reason and, when
// the last download came from a compile, the line of the instruction.
std::string stop_text(const ModuleProgram& program, const platform::BoardView& view);

// "12.3 s": module time in tenths of a second.
std::string module_time_text(uint64_t tenths);

// The line of the statement at a bit address (the final END's is the text's
// last line), when the last download came from a compile.
std::optional<uint16_t> statement_line(const ModuleProgram& program, uint16_t address);
// Where and why a halted program is held: "at line 12: breakpoint", "in
// line 5, 3.2 s left: paused".
std::string halt_text(const ModuleProgram& program, const platform::BoardView& view);

// A stop of the board's current program that the user has not been told of
// yet: its words. Marks it told.
std::optional<std::string> untold_stop(ModuleDesk& desk, platform::ModuleBoard* board);

// What the download asks of its caller: to hear that the module runs the new
// program, and while the DEBUG window or the final prompt shows, whether it
// has stopped since (the words for the hint row) or is held at a statement
// the editor is to show (the window then closes by itself).
struct ModuleWatch {
  std::function<void(LinkPort)> started;
  std::function<std::optional<std::string>()> stopped;
  std::function<bool()> halted;
};

}  // namespace brimo
