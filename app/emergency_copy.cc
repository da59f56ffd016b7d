#include "app/emergency_copy.hh"

#include <vector>

namespace brimo {

std::string emergency_name(const FileState& files) {
  std::string name(reinterpret_cast<const char*>(files.file_name.data()));
  return name.empty() ? "BRIMO.SAV" : name + ".SAV";
}

namespace {

// Writes the file form under the name; 0 on success, else the DOS error.
uint16_t write_copy(const std::vector<uint8_t>& bytes, const std::string& name,
                    platform::DosFiles& dos) {
  platform::DosResult created = dos.create(name.c_str());
  if (!created.ok()) return created.error;
  for (size_t done = 0; done < bytes.size();) {
    uint16_t count = uint16_t(std::min<size_t>(bytes.size() - done, 0xFFFF));
    platform::DosResult wrote = dos.write(created.value, bytes.data() + done, count);
    if (!wrote.ok() || wrote.value != count) {
      dos.discard(created.value);
      return wrote.ok() ? platform::dos_error::DiskFull : wrote.error;
    }
    done += count;
  }
  if (platform::DosResult closed = dos.close(created.value); !closed.ok()) return closed.error;
  return 0;
}

}  // namespace

std::string write_emergency_copy(const TextBuffer& text, const FileState& files,
                                 platform::DosFiles& dos) {
  // The file form is built apart from the buffer: the text may be at its
  // full size, where to_disk_form would refuse it.
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(text.text_length()) * 2);
  for (uint16_t p = 0; p < text.text_length(); ++p) {
    uint8_t c = text.char_at(p);
    if (c == kSeparator) {
      bytes.push_back('\r');
      bytes.push_back('\n');
    } else {
      bytes.push_back(c);
    }
  }
  const std::string name = emergency_name(files);
  const uint16_t error = write_copy(bytes, name, dos);
  if (error == 0) return "brimo: the unsaved text was written to " + name;
  // The current name may be one that never worked (a directory that does not
  // exist, a place that cannot be written): the working directory is the
  // last place the text can still go.
  const std::string fallback = emergency_name(FileState{});
  if (name != fallback && write_copy(bytes, fallback, dos) == 0) {
    return "brimo: " + name + " could not be written (DOS error " + std::to_string(error) +
           "); the unsaved text was written to " + fallback;
  }
  return "brimo: the unsaved text could not be written to " + name + " (DOS error " +
         std::to_string(error) + ")";
}

}  // namespace brimo
