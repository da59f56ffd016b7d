#include "image/source_map.hh"

namespace brimo {

void SourceMap::add(BitAddress bit, TextPosition position) {
  if (count_ == kCapacity) return;  // more statements than bits allow: EEPROM full first
  places_[size_t(count_++)] = StatementPlace{bit, position, 0};
}

void SourceMap::number_lines(const TextView& text) {
  uint16_t line = 1;
  TextPosition p;
  for (int i = 0; i < count_; ++i) {
    StatementPlace& place = places_[size_t(i)];
    for (; p < place.position && p < text.text_end(); ++p)
      if (text.char_at(p) == kSeparator) ++line;
    place.line = line;
  }
  for (; p < text.text_end(); ++p)
    if (text.char_at(p) == kSeparator) ++line;
  end_place_ = StatementPlace{end_, text.text_end(), line};
}

std::optional<StatementPlace> SourceMap::statement_at(BitAddress bit) const {
  if (end_place_.line != 0 && bit == end_) return end_place_;
  std::optional<StatementPlace> place = find(bit);
  if (!place || place->bit != bit) return std::nullopt;
  return place;
}

std::optional<StatementPlace> SourceMap::statement_from_line(uint16_t line) const {
  for (int i = 0; i < count_; ++i)
    if (places_[size_t(i)].line >= line) return places_[size_t(i)];
  if (end_place_.line == 0) return std::nullopt;
  return end_place_;
}

std::optional<StatementPlace> SourceMap::find(BitAddress bit) const {
  if (count_ == 0 || bit < places_[0].bit || bit >= end_) return std::nullopt;
  // The last statement that starts at or before the bit holds it.
  int lo = 0, hi = count_;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (places_[size_t(mid)].bit <= bit) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return places_[size_t(lo)];
}

}  // namespace brimo
