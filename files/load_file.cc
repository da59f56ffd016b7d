#include "files/load_file.hh"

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

  editor.text.load_disk_form(area.bytes.get(), got.value);
  editor.state.cursor = 0;
  editor.state.top_line = 0;
  editor.state.left_column = 0;
  return FileResult::success();
}

}  // namespace brimo
