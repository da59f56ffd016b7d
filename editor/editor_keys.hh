#pragma once
// The editor's key tables. EditorKeys commands run to their end and the
// loop goes on at its restart point; MovementKeys handlers give back the new
// cursor position; HistoryKeys undo and redo, which may bring back the file
// name of a load.
#include <span>

#include "console/console.hh"
#include "console/dispatch_table.hh"
#include "console/file_state.hh"
#include "editor/editor.hh"
#include "editor/movement.hh"

namespace brimo {

using EditorCommand = void (*)(Console&, Editor&);
using HistoryCommand = void (*)(Editor&, FileState&);

std::span<const DispatchEntry<EditorCommand>> editor_keys();
std::span<const DispatchEntry<MovementHandler>> movement_keys();
std::span<const DispatchEntry<HistoryCommand>> history_keys();

}  // namespace brimo
