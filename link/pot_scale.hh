#pragma once
// The Pot tool's arithmetic: the POT scale a raw measurement calls for, and
// a measurement scaled by it.
#include <cstdint>

namespace brimo {

// 255 for 0; otherwise 65535 div v, plus 1, limited to 255.
constexpr uint8_t pot_scale(uint16_t v) {
  if (v == 0) return 255;
  const uint32_t scale = 65535u / v + 1;
  return scale > 255 ? 255 : uint8_t(scale);
}

// v * scale / 256, or 255 when the product reaches 65536.
constexpr uint8_t pot_reading(uint16_t v, uint8_t scale) {
  const uint32_t product = uint32_t(v) * scale;
  return product >= 65536 ? 255 : uint8_t(product / 256);
}

}  // namespace brimo
