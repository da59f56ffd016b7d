#pragma once
// An open document as the client keeps it: UTF-8 text in lines, positions
// counted in the code units the client and the server agreed on, and changes
// applied by range or as a whole new text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brimo::lsp {

// What a position's character counts: UTF-16 code units (the protocol's
// default) or UTF-8 bytes.
enum class Encoding : uint8_t { Utf16, Utf8 };

struct Position {
  uint32_t line = 0;
  uint32_t character = 0;
  bool operator==(const Position&) const = default;
};

// The largest text a document may grow to by its changes, in UTF-8 bytes;
// far above what brimo holds, so that only a runaway client meets it.
inline constexpr size_t kMaxDocumentBytes = size_t(4) << 20;

class Document {
 public:
  Document(std::string text, int64_t version);

  const std::string& text() const { return text_; }
  int64_t version = 0;

  // The offset in the text of a position: a line past the last is the text's
  // end, a character past its line's end is that end, and a position inside
  // a character (half of a UTF-16 pair, inside a UTF-8 sequence) is that
  // character's start.
  size_t offset_of(Position p, Encoding encoding) const;
  // The position of an offset in the text (at a character's start).
  Position position_of(size_t offset, Encoding encoding) const;

  // Replaces the text between two offsets; false, and nothing changed, when
  // the text would outgrow kMaxDocumentBytes.
  bool replace(size_t from, size_t to, std::string_view with);
  uint32_t line_count() const { return uint32_t(line_starts_.size()); }

 private:
  void index_lines();
  // Where the line's characters end: before its line end.
  size_t line_end(uint32_t line) const;

  std::string text_;
  // The offset of every line's start; a line ends at LF, CR LF or CR.
  std::vector<size_t> line_starts_;
};

// The number of bytes of the UTF-8 character that starts with `lead`.
inline size_t utf8_length(uint8_t lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}
// How many code units of an encoding the character that starts with `lead`
// takes.
inline uint32_t code_units(uint8_t lead, Encoding encoding) {
  if (encoding == Encoding::Utf8) return uint32_t(utf8_length(lead));
  return lead >= 0xF0 ? 2 : 1;
}

// Positions of offsets that come in increasing order, found by walking on
// from the last one, so that a pass over a whole text costs one walk.
class PositionWalker {
 public:
  PositionWalker(const Document& document, Encoding encoding)
      : document_(document), encoding_(encoding) {}
  Position at(size_t offset);

 private:
  const Document& document_;
  Encoding encoding_;
  size_t offset_ = 0;
  Position position_{};
  bool started_ = false;
};

}  // namespace brimo::lsp
