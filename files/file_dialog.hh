#pragma once
// The load and save dialog: asks for the file name (or, for the startup load,
// takes the one from the command line), loads or saves, and shows the outcome.
#include <cstdint>

#include "console/file_state.hh"
#include "files/file_context.hh"

namespace brimo {

// What the dialog is for.
enum class FileTask : uint8_t {
  Load,
  // The startup load of the command line's file: the name is shown, not asked.
  StartupLoad,
  Save,
  // Alt-Q's save: a successful save ends the program.
  SaveAndQuit,
};

// Runs the dialog for the task. A load that fails for any reason but a
// missing file leaves the current name as it was (none, for the startup
// load): the name typed named a file that could not be loaded, and a save
// must not write the text still in the editor over it. A missing file keeps
// the name typed, which is how a new file gets its name.
void file_dialog(FileContext& context, FileTask task);

// The task of a load the user asks for (Alt-L): the startup load of the
// name the command line gave, the first time; an ordinary load after that.
FileTask load_task(FileState& files);

}  // namespace brimo
