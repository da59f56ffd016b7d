#pragma once
// The editor's one clipboard: Alt-X and Alt-C replace its content with the
// live selection, Alt-V inserts it at the cursor (in place of a live
// selection). It lives in memory only.
#include "console/console.hh"
#include "editor/editor.hh"

namespace brimo {

enum class ClipAction { Cut, Copy };

// Does nothing without a live selection.
void cut_or_copy(Editor& editor, ClipAction action);
// A paste that would make the text longer than 65,535 characters changes
// nothing and says "Internal buffer overflow" in a box titled "Paste".
void paste(Console& console, Editor& editor);

}  // namespace brimo
