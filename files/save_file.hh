#pragma once
// Writes the text to a file in one piece, with every line separator as CR LF.
#include "editor/text_buffer.hh"
#include "files/file_result.hh"
#include "platform/dos_files.hh"

namespace brimo {

// Writes the text to the named file and clears `modified` on success. The text
// is back in its edit form afterwards in every case; a save that fails leaves
// the file it would have replaced as it was.
FileResult save_file(platform::DosFiles& dos, const uint8_t* file_name, TextBuffer& text);

}  // namespace brimo
