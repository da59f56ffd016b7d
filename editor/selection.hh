#pragma once
// The selection as the editing commands use it: selecting movements grow it
// from a fixed anchor, and the deletion and typing commands replace it.
#include <cstdint>
#include <optional>

#include "editor/editor.hh"

namespace brimo {

// Keeps the anchor of a live selection; otherwise anchors a new one at the
// cursor. Either way the selection lives on through the next command.
void start_selection(EditorState& state);

// Deletes a live selection and gives its start, where the cursor goes; gives
// nothing (and deletes nothing) when no selection is live.
std::optional<uint16_t> delete_selection(Editor& editor);

}  // namespace brimo
