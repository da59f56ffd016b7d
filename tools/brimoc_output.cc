#include "tools/brimoc_output.hh"

#include "codepage/cp437.hh"
#include "posix/locale.hh"

namespace brimo::brimoc {

bool utf8_locale() {
  static const bool utf8 = posix::is_utf8(posix::adopt_locale());
  return utf8;
}

std::string shown(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  while (!text.empty()) {
    const codepage::Utf8Char ch = codepage::utf8_decode(text);
    const char32_t cp = ch.code_point;
    const bool printable = ch.length > 0 && cp >= 0x20 && cp != 0x7F &&
                           !(cp >= 0x80 && cp < 0xA0) && (cp < 0x80 || utf8_locale());
    if (printable) {
      out.append(text.substr(0, ch.length));
      text.remove_prefix(ch.length);
      continue;
    }
    const size_t n = ch.length > 0 ? ch.length : 1;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = uint8_t(text[i]);
      out += "\\x";
      out += kDigits[b >> 4];
      out += kDigits[b & 15];
    }
    text.remove_prefix(n);
  }
  return out;
}

namespace {

// A byte of the PC character set as its glyph: in UTF-8 when the locale's
// character set is UTF-8, else the nearest ASCII character.
void append_glyph(std::string& line, uint8_t byte) {
  if (utf8_locale()) {
    char buf[4];
    line.append(buf, codepage::utf8_encode(codepage::cp437_glyph(byte), buf));
  } else {
    line += codepage::cp437_ascii(byte);
  }
}

}  // namespace

void print_debug_row(std::FILE* out, std::span<const uint8_t, DebugText::kColumns> row,
                     RowForm form) {
  size_t n = row.size();
  if (form == RowForm::Raw) {
    while (n > 0 && row[n - 1] == ' ') --n;
    std::fwrite(row.data(), 1, n, out);
    std::fputc('\n', out);
    return;
  }
  // Byte 0 shows blank in the window too.
  while (n > 0 && (row[n - 1] == ' ' || row[n - 1] == 0)) --n;
  std::string line;
  for (size_t i = 0; i < n; ++i) append_glyph(line, row[i]);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out);
}

void SerialOutput::put(uint8_t byte) {
  if (form_ == RowForm::Raw) {
    std::fputc(byte, out_);
    open_ = byte != '\n';
  } else if (byte == '\r' || byte == '\n') {
    // The second of a pair ends no line of its own.
    if (unpaired_ != 0 && unpaired_ != byte) {
      unpaired_ = 0;
      return;
    }
    std::fputc('\n', out_);
    open_ = false;
    unpaired_ = byte;
  } else {
    std::string glyph;
    append_glyph(glyph, byte);
    std::fwrite(glyph.data(), 1, glyph.size(), out_);
    open_ = true;
    unpaired_ = 0;
  }
  std::fflush(out_);
}

void SerialOutput::finish() {
  if (form_ == RowForm::Glyphs && open_) std::fputc('\n', out_);
  open_ = false;
  std::fflush(out_);
}

}  // namespace brimo::brimoc
