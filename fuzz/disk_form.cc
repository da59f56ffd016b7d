// The file form round trip: whatever bytes a file holds, loading them gives an
// edit-form text, and saving that text and converting it back gives the same
// text again (or a refusal that leaves it unchanged).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/text_buffer.hh"

namespace {

std::string contents(const brimo::TextBuffer& text) {
  std::string out;
  out.reserve(text.text_length());
  for (uint16_t p = 0; p < text.text_length(); ++p) out.push_back(char(text.char_at(p)));
  return out;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static brimo::TextBuffer text;  // one storage area for every run, as in the program
  if (size < 2) return 0;
  // The first two bytes say where to open the gap before converting; a first
  // byte of 0xFF asks for the rest repeated up to the largest file a load
  // takes, so that texts near the limit are converted too.
  uint16_t gap_at = uint16_t(data[0] | data[1] << 8);
  bool repeat = data[0] == 0xFF;
  data += 2;
  size -= 2;
  if (size == 0) return 0;
  size_t length = repeat ? brimo::kMaxText - 1 : std::min<size_t>(size, brimo::kMaxText - 1);

  // As a load leaves it.
  static std::vector<uint8_t> file(brimo::kMaxText);
  for (size_t i = 0; i < length; ++i) file[i] = data[i % size];
  text.load_disk_form(file.data(), uint16_t(length));
  check(!text.modified);
  const std::string edit_form = contents(text);
  for (char c : edit_form) {
    uint8_t b = uint8_t(c);
    check(b >= 32 || b == '\t' || b == 0);
  }

  // Typing somewhere opens the gap; take the character out again.
  if (text.text_length() < brimo::kMaxText) {
    uint16_t p = uint16_t(gap_at % (text.text_length() + 1));
    text.insert_char(p, 'x');
    text.delete_char(p);
  }
  check(contents(text) == edit_form);

  std::string disk_form;
  disk_form.reserve(2 * edit_form.size());
  for (char c : edit_form) {
    if (c == 0) {
      disk_form.push_back('\r');
      disk_form.push_back('\n');
    } else {
      disk_form.push_back(c);
    }
  }
  if (text.to_disk_form()) {
    check(disk_form.size() <= brimo::kMaxText);
    check(text.contiguous());
    check(std::string(reinterpret_cast<const char*>(text.data()), text.text_length()) == disk_form);
    text.from_disk_form(false);
  } else {
    check(disk_form.size() > brimo::kMaxText);
  }
  check(contents(text) == edit_form);
  return 0;
}
