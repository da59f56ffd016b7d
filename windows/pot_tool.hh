#pragma once
// The Pot tool: the user picks a pin, a small built-in program is downloaded
// that measures it over and over, and one window shows the POT scale for the
// latest measurement or that measurement scaled. With the simulated module
// the keys that turn a pot in the Module window turn the measured one.
#include <cstddef>
#include <cstdint>

#include "console/console.hh"
#include "image/compile_result.hh"
#include "link/link_layer.hh"
#include "platform/module_board.hh"
#include "windows/module_desk.hh"

namespace brimo {

// Alt-P. The workspace's image is overwritten (the next Alt-R compiles
// again). Returns when the user leaves; the editor then redraws.
// The watch, when given, hears of the built-in program's start; the board,
// when given, is the simulated module's.
void pot_tool(Console& console, Link& link, CompileResult& workspace,
              const ModuleWatch* watch = nullptr, platform::ModuleBoard* board = nullptr);

}  // namespace brimo
