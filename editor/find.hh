#pragma once
// Find and replace: Alt-F asks for a string to find and a replacement, then
// searches; Alt-N searches again from the cursor. A match is left selected;
// the replacement goes into the clipboard, so Alt-V replaces the match.
#include "console/console.hh"
#include "editor/editor.hh"

namespace brimo {

void find_dialog(Console& console, Editor& editor);
void find_next(Editor& editor);

}  // namespace brimo
