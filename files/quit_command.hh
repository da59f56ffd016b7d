#pragma once
// Alt-Q: ends the program, first offering to save unsaved changes.
#include "files/file_context.hh"

namespace brimo {

void quit_command(FileContext& context);

}  // namespace brimo
