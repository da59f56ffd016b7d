#pragma once
// Typing a character: it replaces a live selection, and a full text refuses it
// silently.
#include <cstdint>

#include "editor/editor.hh"

namespace brimo {

// Inserts ch at the cursor (or in place of the live selection) and leaves the
// cursor after it.
void type_char(Editor& editor, uint8_t ch);

}  // namespace brimo
