#include "lsp/source_text.hh"

#include "codepage/cp437.hh"

namespace brimo::lsp {

namespace {

constexpr char32_t kCtrlZ = 0x1A;
constexpr uint8_t kUnknown = '?';

}  // namespace

SourceText source_text(std::string_view utf8) {
  SourceText s;
  s.bytes.reserve(utf8.size());
  s.offsets.reserve(utf8.size() + 1);
  size_t at = 0;
  auto put = [&](uint8_t byte, size_t offset) {
    s.bytes.push_back(byte);
    s.offsets.push_back(uint32_t(offset));
  };
  while (at < utf8.size()) {
    if (s.bytes.size() == kMaxSourceChars) {
      s.too_long = true;
      s.notes.push_back({TextNote::Kind::TooLong, at, utf8.size() - at, 0});
      break;
    }
    const codepage::Utf8Char ch = codepage::utf8_decode(utf8.substr(at));
    // The protocol's text is well-formed UTF-8; a stray byte counts as one
    // character outside the code page.
    const size_t length = ch.length > 0 ? ch.length : 1;
    const char32_t c = ch.length > 0 ? ch.code_point : 0xFFFD;
    if (c == '\r') {
      put(kSeparator, at);
      at += (at + 1 < utf8.size() && utf8[at + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c == '\n') {
      put(kSeparator, at);
    } else if (c == '\t' || (c >= 0x20 && c <= 0x7F)) {
      put(uint8_t(c), at);
    } else if (c == kCtrlZ) {
      s.notes.push_back({TextNote::Kind::TextEnd, at, length, c});
      break;
    } else if (c < 0x20) {
      s.notes.push_back({TextNote::Kind::ControlDropped, at, length, c});
    } else if (const std::optional<uint8_t> b = codepage::cp437_byte(c)) {
      put(*b, at);
    } else {
      s.notes.push_back({TextNote::Kind::NotInCodePage, at, length, c});
      put(kUnknown, at);
    }
    at += length;
  }
  s.offsets.push_back(uint32_t(at));
  return s;
}

}  // namespace brimo::lsp
