#pragma once
// The load and save dialog: asks for the file name (or, for the startup load,
// takes the one from the command line), loads or saves, and shows the outcome.
#include "files/file_context.hh"

namespace brimo {

// Saves when `save_requested` is set, else loads; a successful save with
// `quit_after_save` set ends the program. Both flags are clear afterwards.
void file_dialog(FileContext& context);

}  // namespace brimo
