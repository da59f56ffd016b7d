#include "files/load_file.hh"

#include <cstring>

namespace brimo {

FileResult load_file(platform::DosFiles& dos, const uint8_t* file_name, Editor& editor,
                     LoadArea& area) {
  platform::DosResult opened = dos.open_read(reinterpret_cast<const char*>(file_name));
  if (!opened.ok()) return FileResult::failure(opened.error);
  uint16_t handle = opened.value;

  // A file of 65,535 bytes may be longer than the text can hold.
  platform::DosResult got = dos.read(handle, area.bytes.get(), kMaxText);
  dos.close(handle);
  if (!got.ok()) return FileResult::failure(got.error);
  if (got.value == kMaxText) return FileResult::failure(kTextTooLarge);

  TextBuffer& text = editor.text;
  std::memcpy(text.storage(), area.bytes.get(), got.value);
  text.text_length = got.value;
  text.gap_start = 0;
  text.gap_end = 0;
  editor.state.cursor = 0;
  editor.state.top_line = 0;
  editor.state.left_column = 0;
  text.from_disk_form(false);
  text.modified = false;
  return FileResult::success();
}

}  // namespace brimo
