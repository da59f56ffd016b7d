#pragma once
// The editor's two key tables. EditorKeys commands run to their end and the
// loop goes on at its restart point; MovementKeys handlers give back the new
// cursor position.
#include <span>

#include "console/console.hh"
#include "console/dispatch_table.hh"
#include "editor/editor.hh"
#include "editor/movement.hh"

namespace brimo {

using EditorCommand = void (*)(Console&, Editor&);

std::span<const DispatchEntry<EditorCommand>> editor_keys();
std::span<const DispatchEntry<MovementHandler>> movement_keys();

}  // namespace brimo
