#pragma once
// Words for the word commands: runs of letters (of the active code page),
// digits and underscores.
#include <cstdint>
#include <optional>

#include "editor/editor.hh"
#include "text/case_tables.hh"

namespace brimo {

struct WordSpan {
  uint16_t start;
  uint16_t end;  // the first position after the word
};

// The word that holds position p, if any. Sets anchor to the word's end, or to
// p when there is no word there: that is what the word commands leave behind
// as the selection.
std::optional<WordSpan> word_bounds(Editor& editor, const CaseTables& cases, uint16_t p);

}  // namespace brimo
