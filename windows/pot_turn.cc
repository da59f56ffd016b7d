#include "windows/pot_turn.hh"

#include <algorithm>

#include "platform/module_board.hh"

namespace brimo {

namespace {

uint16_t up(uint16_t raw, uint16_t step) {
  const uint32_t next = (uint32_t(raw) / step + 1) * step;
  return uint16_t(std::min<uint32_t>(std::max(raw, platform::kPotTop), next));
}

uint16_t down(uint16_t raw, uint16_t step) {
  const uint32_t below = (uint32_t(raw) + step - 1) / step;
  return uint16_t(below == 0 ? 0 : (below - 1) * step);
}

}  // namespace

std::optional<uint16_t> turned_pot(KeyCode code, uint16_t raw) {
  switch (code) {
    case key::Up:
    case '+':
      return up(raw, kPotStep);
    case key::Down:
    case '-':
      return down(raw, kPotStep);
    case key::PgUp:
      return up(raw, kPotBigStep);
    case key::PgDn:
      return down(raw, kPotBigStep);
    case key::Home:
      return uint16_t(0);
    case key::End:
      return platform::kPotTop;
    default:
      return std::nullopt;
  }
}

}  // namespace brimo
