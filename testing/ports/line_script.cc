#include "testing/ports/line_script.hh"

namespace brimo::testing {

LineScript::LineScript() {
  changes_.reserve(kMaxChanges);
  changes_.push_back(Change{0, true});
}

bool LineScript::add_level(bool level, uint64_t ns) {
  if (changes_.size() == kMaxChanges) return false;
  changes_.push_back(Change{end_ns_, level});
  end_ns_ += ns;
  return true;
}

bool LineScript::add_byte(uint8_t byte, uint64_t gap_ns, uint64_t bit_ns) {
  if (changes_.size() + 11 > kMaxChanges) return false;
  if (gap_ns > 0) add_level(true, gap_ns);
  add_level(false, bit_ns);
  for (int bit = 0; bit < 8; ++bit) add_level(((byte >> bit) & 1) != 0, bit_ns);
  add_level(true, bit_ns);
  return true;
}

bool LineScript::line(uint64_t now_ns) {
  if (now_ns < origin_ns_) return true;
  uint64_t t = now_ns - origin_ns_;
  // Queries only go forward in time, so the search does too.
  while (index_ + 1 < changes_.size() && changes_[index_ + 1].at_ns <= t) ++index_;
  if (t >= end_ns_) return true;
  return changes_[index_].level;
}

void LineScript::pc_line(bool level, uint64_t now_ns) {
  if (level == pc_level_) return;
  pc_level_ = level;
  ++pc_changes_;
  pc_last_change_ns_ = now_ns;
}

}  // namespace brimo::testing
