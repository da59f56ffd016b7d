#include "terminal/terminal_colours.hh"

#include <cstdlib>

namespace brimo::terminal {

namespace {

constexpr uint32_t kVga[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int x = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    d += x * x;
  }
  return d;
}

// The nearest of an 8-colour terminal's colours. A bright colour lies as near
// its dark form as it lies to light grey; it keeps its hue, and the renderer
// shows bright text bold, which most such terminals draw brighter.
uint8_t nearest_of_eight(uint8_t pc_colour) {
  return pc_to_ansi(pc_colour & 7);
}

}  // namespace

uint32_t vga_rgb(uint8_t pc_colour) {
  return kVga[pc_colour & 15];
}

uint8_t pc_to_ansi(uint8_t pc_colour) {
  uint8_t c = pc_colour & 15;
  return uint8_t((c & 8) | ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2));
}

uint8_t nearest_xterm256(uint32_t rgb) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
    }
    return best;
  };
  int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
  int cube = 16 + 36 * level(r) + 6 * level(g) + level(b);
  uint32_t cube_rgb =
      uint32_t(kLevels[level(r)] << 16 | kLevels[level(g)] << 8 | kLevels[level(b)]);
  int best = cube, best_d = distance(rgb, cube_rgb);
  for (int i = 0; i < 24; ++i) {
    uint32_t v = uint32_t(8 + 10 * i);
    int d = distance(rgb, v << 16 | v << 8 | v);
    if (d < best_d) {
      best = 232 + i;
      best_d = d;
    }
  }
  return uint8_t(best);
}

uint32_t xterm256_rgb(uint8_t index) {
  static constexpr uint32_t kAnsi[16] = {
      0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
      0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
  };
  static constexpr uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  if (index < 16) return kAnsi[index];
  if (index >= 232) {
    uint32_t v = 8 + 10 * uint32_t(index - 232);
    return v << 16 | v << 8 | v;
  }
  int i = index - 16;
  return kLevels[i / 36] << 16 | kLevels[i / 6 % 6] << 8 | kLevels[i % 6];
}

uint32_t shown_rgb(uint8_t pc_colour, ColourDepth depth) {
  if (depth == ColourDepth::Direct) return terminal_colour(pc_colour, depth);
  return xterm256_rgb(nearest_xterm256(kVga[pc_colour & 15]));
}

uint32_t terminal_colour(uint8_t pc_colour, ColourDepth depth) {
  pc_colour &= 15;
  switch (depth) {
    case ColourDepth::Direct:
      // Direct-colour terminals take the numbers below 256 (some below 8 or
      // 16) as palette indexes: black and blue get one step of green more,
      // which no eye sees, to stay true colours.
      return kVga[pc_colour] < 0x100 ? kVga[pc_colour] | 0x100 : kVga[pc_colour];
    case ColourDepth::Palette256:
      return nearest_xterm256(kVga[pc_colour]);
    case ColourDepth::Sixteen:
      return pc_to_ansi(pc_colour);
    case ColourDepth::Eight:
    case ColourDepth::Mono:
      break;
  }
  return nearest_of_eight(pc_colour);
}

MonoLook mono_look(uint8_t attr) {
  MonoLook look;
  uint8_t fg = attr & 0x07, bg = (attr >> 4) & 0x07;
  if (fg == 0 && bg == 0) {
    look.hidden = true;
  } else if (fg == 0 && bg == 7) {
    look.reverse = true;
  } else if (fg == 1) {
    look.underline = true;
  }
  look.bold = (attr & 0x08) != 0 && !look.hidden;
  return look;
}

}  // namespace brimo::terminal
