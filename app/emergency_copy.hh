#pragma once
// When the program is ended by a signal (the terminal hung up, a TERM) with
// unsaved changes, the text is written in file form to an emergency file
// beside the current file, or in the working directory when there is none.
#include <string>

#include "console/file_state.hh"
#include "editor/text_buffer.hh"
#include "platform/dos_files.hh"

namespace brimo {

// The emergency file's name for the current file name.
std::string emergency_name(const FileState& files);

// Writes the text (separators as CR LF) without changing it; returns the
// line to show on the console.
std::string write_emergency_copy(const TextBuffer& text, const FileState& files,
                                 platform::DosFiles& dos);

}  // namespace brimo
