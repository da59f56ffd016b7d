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
