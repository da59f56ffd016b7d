// Placeholder loop until the editor lands: shows an empty screen, any key ends.
#include "editor/editor_loop.hh"

#include "console/program_exit.hh"
#include "editor/redraw.hh"

namespace brimo {

void editor_loop(Program&, Console& console, Editor& editor, FileState&, GlobalKeys) {
  editor.state.window_width = uint16_t(console.screen.columns - 4);
  editor.state.window_height = uint16_t(console.screen.rows - 4);
  console.wait_key();
  exit_program(console.screen);
}

}  // namespace brimo
