#include "console/key_list_box.hh"

#include <algorithm>
#include <string>

namespace brimo {

namespace {

// The narrowest box: "Hit any key" and the title beside it.
constexpr int kNarrowest = 20;
constexpr int kGap = 2;

}  // namespace

void show_key_list(Console& console, std::span<const KeyLine> lines, int most_width,
                   int most_rows) {
  size_t keys_width = 0, what_width = 0;
  for (const KeyLine& e : lines) {
    keys_width = std::max(keys_width, e.keys.size());
    what_width = std::max(what_width, e.what.size());
  }
  const int column_width = int(keys_width + 1 + what_width);
  const int columns = 2 * column_width + kGap <= most_width ? 2 : 1;
  const int width = std::max(kNarrowest, columns * column_width + (columns - 1) * kGap);
  // A row for the separator and one for the hints.
  const int room = std::max(1, most_rows - 2);
  const int count = int(lines.size());
  const int rows = std::min(room, (count + columns - 1) / columns);
  const int per_page = rows * columns;
  const int pages = (count + per_page - 1) / per_page;
  const uint8_t w = uint8_t(width);
  const uint8_t h = uint8_t(rows + 2);
  const PlacedRun title[] = {
      {Column(uint8_t(w - 4)), uint8_t(h - 1), ColourRole::TitleText, "Keys"}};
  int page = 0;
  for (;;) {
    console.open_box(w, h, title);
    for (int i = 0; i < per_page && page * per_page + i < count; ++i) {
      const KeyLine& e = lines[size_t(page) * size_t(per_page) + size_t(i)];
      console.at_box(Column(uint16_t((i / rows) * (column_width + kGap))), uint8_t(i % rows));
      console.set_colour(ColourRole::DialogKey);
      console.print_text(e.keys);
      console.at_box(Column(uint16_t((i / rows) * (column_width + kGap) + int(keys_width) + 1)),
                     uint8_t(i % rows));
      console.set_colour(ColourRole::DialogText);
      console.print_text(e.what);
    }
    console.at_box(Column(0), uint8_t(h - 1));
    if (pages == 1) {
      console.hit_any_key();
      return;
    }
    console.set_colour(ColourRole::DialogKey);
    console.print_text("PgDn PgUp");
    console.set_colour(ColourRole::DialogText);
    console.print_text(" page " + std::to_string(page + 1) + " of " + std::to_string(pages));
    const KeyCode k = console.flush_and_wait_key();
    if (k == key::PgDn && page + 1 < pages) {
      ++page;
    } else if (k == key::PgUp && page > 0) {
      --page;
    } else if (k != key::PgDn && k != key::PgUp) {
      return;
    }
  }
}

}  // namespace brimo
