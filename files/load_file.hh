#pragma once
// Reads a file into the text in one piece and brings it to the edit form.
#include "editor/editor.hh"
#include "files/file_result.hh"
#include "files/load_area.hh"
#include "platform/dos_files.hh"

namespace brimo {

// Reads the named file; on success the text is the file's content in the edit
// form, the cursor and the view are at its start, and `modified` is clear. On
// any failure the text, the cursor and the view are as they were.
FileResult load_file(platform::DosFiles& dos, const uint8_t* file_name, Editor& editor,
                     LoadArea& area);

}  // namespace brimo
