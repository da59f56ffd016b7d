#pragma once
// What the file commands work on: the console for their dialogs, the file
// name and flags, the editor's text, the DOS file services and the load area.
#include "console/console.hh"
#include "console/file_state.hh"
#include "editor/editor.hh"
#include "files/load_area.hh"
#include "platform/dos_files.hh"

namespace brimo {

struct FileContext {
  Console& console;
  FileState& files;
  Editor& editor;
  platform::DosFiles& dos;
  LoadArea& load_area;
};

}  // namespace brimo
