#pragma once
// The stored form of every message, as data.
//
// An InlineText is a list of runs, each a string in one colour role, printed
// one after the other at the output position. A PlacedText is a list of runs
// each placed at a column and row of the last box opened. Message strings
// themselves hold only the characters shown; line ends of the console texts
// (the banner, the command options) are written as CR LF.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/colour_table.hh"
#include "console/display_column.hh"

namespace brimo {

struct TextRun {
  ColourRole role;
  std::string_view text;
};
using InlineText = std::span<const TextRun>;

struct PlacedRun {
  Column column;  // from the box's origin
  uint8_t row;
  ColourRole role;
  std::string_view text;
};
using PlacedText = std::span<const PlacedRun>;

// The hints of a dialog that takes a line: "ENTER Go   ESC Cancel" on a row.
constexpr std::array<PlacedRun, 4> go_cancel_hints(uint8_t row) {
  return {{{Column(0), row, ColourRole::DialogKey, "ENTER"},
           {Column(5), row, ColourRole::DialogText, " Go   "},
           {Column(11), row, ColourRole::DialogKey, "ESC"},
           {Column(14), row, ColourRole::DialogText, " Cancel"}}};
}

// Several placed texts as one, for boxes that share some of theirs.
template <size_t... N>
constexpr std::array<PlacedRun, (N + ...)> joined(const std::array<PlacedRun, N>&... parts) {
  std::array<PlacedRun, (N + ...)> out{};
  size_t i = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + i), i += N), ...);
  return out;
}

}  // namespace brimo
