#include "app/emergency_copy.hh"

#include <vector>

namespace brimo {

std::string emergency_name(const FileState& files) {
  std::string name(reinterpret_cast<const char*>(files.file_name.data()));
  return name.empty() ? "BRIMO.SAV" : name + ".SAV";
}

std::string write_emergency_copy(const TextBuffer& text, const FileState& files,
                                 platform::DosFiles& dos) {
  // The file form is built apart from the buffer: the text may be at its
  // full size, where to_disk_form would refuse it.
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(text.text_length) * 2);
  for (uint16_t p = 0; p < text.text_length; ++p) {
    uint8_t c = text.char_at(p);
    if (c == kSeparator) {
      bytes.push_back('\r');
      bytes.push_back('\n');
    } else {
      bytes.push_back(c);
    }
  }
  std::string name = emergency_name(files);
  platform::DosResult created = dos.create(name.c_str());
  auto failed = [&](uint16_t code) {
    return "brimo: the unsaved text could not be written to " + name + " (DOS error " +
           std::to_string(code) + ")";
  };
  if (!created.ok()) return failed(created.error);
  for (size_t done = 0; done < bytes.size();) {
    uint16_t count = uint16_t(std::min<size_t>(bytes.size() - done, 0xFFFF));
    platform::DosResult wrote = dos.write(created.value, bytes.data() + done, count);
    if (!wrote.ok() || wrote.value != count) {
      dos.discard(created.value);
      return failed(wrote.ok() ? platform::dos_error::DiskFull : wrote.error);
    }
    done += count;
  }
  if (platform::DosResult closed = dos.close(created.value); !closed.ok()) {
    return failed(closed.error);
  }
  return "brimo: the unsaved text was written to " + name;
}

}  // namespace brimo
