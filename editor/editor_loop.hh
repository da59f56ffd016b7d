#pragma once
// The program's main loop: each pass brings the view to the cursor, ages the
// selection, redraws when no key is waiting, reads one key and runs its command.
#include <span>

#include "console/console.hh"
#include "console/dispatch_table.hh"
#include "console/file_state.hh"
#include "editor/editor.hh"

namespace brimo {

// The whole program's state, defined by the application; the editor loop only
// hands it on to the global commands.
struct Program;
using GlobalCommand = void (*)(Program&);
using GlobalKeys = std::span<const DispatchEntry<GlobalCommand>>;

// Never returns: the program ends through exit_program (ProgramExit).
[[noreturn]] void editor_loop(Program& program, Console& console, Editor& editor, FileState& files,
                              GlobalKeys global_keys);

}  // namespace brimo
