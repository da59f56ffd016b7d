#include "files/save_file.hh"

namespace brimo {

FileResult save_file(platform::DosFiles& dos, const uint8_t* file_name, TextBuffer& text) {
  // The file form can be one byte longer per line than the text.
  if (!text.to_disk_form()) return FileResult::failure(kTextTooLarge);

  platform::DosResult created = dos.create(reinterpret_cast<const char*>(file_name));
  if (!created.ok()) {
    text.from_disk_form(false);
    return FileResult::failure(created.error);
  }
  uint16_t handle = created.value;
  uint16_t length = text.text_length();
  platform::DosResult wrote = dos.write(handle, text.data(), length);
  text.from_disk_form(false);
  if (!wrote.ok() || wrote.value != length) {
    dos.discard(handle);
    return FileResult::failure(wrote.ok() ? kShortWrite : wrote.error);
  }
  // Only a new file that reached the disk in full takes the old one's place.
  platform::DosResult closed = dos.close(handle);
  if (!closed.ok()) return FileResult::failure(closed.error);
  text.modified = false;
  return FileResult::success();
}

}  // namespace brimo
