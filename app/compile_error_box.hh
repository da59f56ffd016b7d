#pragma once
// Reporting a compile error in the editor: the offending token selected and
// brought into view, the message in a box titled "Run", a key, and the editor
// drawn again over the box.
#include "compiler/compile_error.hh"
#include "console/console.hh"
#include "editor/editor.hh"

namespace brimo {

void show_compile_error(Console& console, Editor& editor, const CompileError& error);

}  // namespace brimo
