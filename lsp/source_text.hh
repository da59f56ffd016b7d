#pragma once
// A document as the compiler reads it: code page 437 with lines separated by
// the byte 0, as brimo holds a file it loads, and for every position the
// offset of its character in the document. A character brimo cannot hold
// as it is (one outside the code page, a control character that loading
// drops, a Ctrl-Z, at which loading stops) is noted at its place; it takes
// one position ("?" for a character outside the code page) or none, so
// positions never drift from the document's characters.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/text_view.hh"

namespace brimo::lsp {

// The most characters brimo holds.
inline constexpr size_t kMaxSourceChars = 65535;

struct TextNote {
  enum class Kind : uint8_t {
    NotInCodePage,   // stands as "?"
    ControlDropped,  // loading drops it
    TextEnd,         // Ctrl-Z: loading stops here
    TooLong,         // the text goes on beyond what brimo holds
  };
  Kind kind;
  size_t offset;  // where the character starts in the document
  size_t length;  // its UTF-8 bytes
  char32_t code_point;
};

struct SourceText {
  std::vector<uint8_t> bytes;
  // offsets[p]: where position p's character starts in the document; one
  // more than bytes, for the text's end.
  std::vector<uint32_t> offsets;
  std::vector<TextNote> notes;
  // Whether the text is more than brimo holds (and so cannot be compiled).
  bool too_long = false;

  TextView view() const { return TextView(bytes, {}); }
};

SourceText source_text(std::string_view utf8);

}  // namespace brimo::lsp
