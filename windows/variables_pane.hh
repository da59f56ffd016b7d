#pragma once
// The pane of a program being stepped through, beside the editor's text on
// a wide screen or below it: first the stepping keys, then the module's
// variables as the board shows them, B0 to B13 and W0 to W6 with the names
// SYMBOL gave them, PINS and DIRS in binary, BIT15 to BIT0, the bits SYMBOL
// named, and the lines the GOSUB stack returns to. Values that changed
// since the halt before are marked.
#include <array>
#include <cstdint>
#include <optional>

#include "console/screen.hh"
#include "editor/stepping.hh"
#include "platform/module_board.hh"
#include "windows/module_desk.hh"

namespace brimo {

using ModuleRam = std::array<uint8_t, 16>;

// `before`: the RAM at the halt before this one; nothing marks nothing.
void draw_variables_pane(Screen& screen, const PaneArea& area, const platform::BoardView& view,
                         const ModuleProgram& program, const std::optional<ModuleRam>& before);

}  // namespace brimo
