#pragma once
// A box titled "Keys" that lists keys and what they do, in two columns where
// they fit side by side, a page at a time where the rows do not all fit
// (PgDn and PgUp turn the pages). Any other key closes it.
#include <span>
#include <string_view>

#include "console/console.hh"

namespace brimo {

struct KeyLine {
  std::string_view keys;
  std::string_view what;
};

// The box is at most `most_width` columns wide inside its frame and
// `most_rows` rows tall with its hint row, centred on the screen.
void show_key_list(Console& console, std::span<const KeyLine> lines, int most_width, int most_rows);

}  // namespace brimo
