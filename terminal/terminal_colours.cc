#include "terminal/terminal_colours.hh"

#include <algorithm>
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

// The n-th root of x (0 <= x <= 1), by Newton's method: the few colours
// weighed here do not call for the maths library, whose pages would stay
// resident.
double root(double x, int n) {
  if (x <= 0) return 0;
  double y = 1;
  for (int i = 0; i < 200; ++i) {
    double p = 1;
    for (int k = 1; k < n; ++k) p *= y;
    double next = y - (p * y - x) / (n * p);
    if (next == y) break;
    y = next;
  }
  return y;
}

// sRGB to linear light, a channel of 0 to 255.
double linear(uint32_t channel) {
  double c = double(channel & 0xFF) / 255.0;
  if (c <= 0.04045) return c / 12.92;
  double x = (c + 0.055) / 1.055;
  return x * x * root(x * x, 5);  // x to the power 2.4
}

double luminance(uint32_t rgb) {
  return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

// CIE L*a*b* of a colour, D65.
struct Lab {
  double l, a, b;
  double chroma2() const { return a * a + b * b; }
};
Lab lab(uint32_t rgb) {
  double r = linear(rgb >> 16), g = linear(rgb >> 8), b = linear(rgb);
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? root(t, 3) : 7.787 * t + 16.0 / 116.0; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Below this chroma a colour counts as black, grey or white.
constexpr double kGrey = 15;
// Contrast up to which a pair's own is kept; ratios are compared as people
// quote them, to a twentieth.
constexpr double kLegible = 4.5;
constexpr double kSlack = 0.05;

// How far apart two hues lie, in steps of 30 degrees (0 to 6): the angle
// between the colours' (a, b) directions, read from its cosine.
int hue_steps(const Lab& s, const Lab& c) {
  // The cosines of 15, 45, ... 165 degrees, where one step gives way to
  // the next.
  static constexpr double kBounds[] = {0.96592583,  0.70710678,  0.25881905,
                                       -0.25881905, -0.70710678, -0.96592583};
  const double dot = s.a * c.a + s.b * c.b, norms = s.chroma2() * c.chroma2();
  int steps = 0;
  for (double bound : kBounds) {
    // dot / |s| |c| below the bound, without the square root.
    const bool below = bound >= 0 ? (dot < 0 || dot * dot < bound * bound * norms)
                                  : (dot < 0 && dot * dot > bound * bound * norms);
    if (below) ++steps;
  }
  return steps;
}

// How far a candidate lies from the colour it stands for: hue first (greys
// farthest from a colour), then lightness; for a grey source greys first.
std::pair<int, double> distance_from(uint32_t source, uint32_t candidate) {
  Lab s = lab(source), c = lab(candidate);
  double dl = s.l > c.l ? s.l - c.l : c.l - s.l;
  const bool grey_source = s.chroma2() < kGrey * kGrey;
  const bool grey_candidate = c.chroma2() < kGrey * kGrey;
  if (grey_source) return {grey_candidate ? 0 : 1, dl};
  if (grey_candidate) return {6, dl};
  return {hue_steps(s, c), dl};
}

}  // namespace

double contrast_ratio(uint32_t rgb_a, uint32_t rgb_b) {
  double a = luminance(rgb_a), b = luminance(rgb_b);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

uint32_t xterm_foreground(const PairLook& look, ColourDepth depth) {
  if (depth == ColourDepth::Eight && look.bold) return xterm256_rgb(uint8_t((look.fg & 7) + 8));
  return xterm256_rgb(look.fg);
}

std::array<PairLook, 256> pair_looks(ColourDepth depth, const ColourPairs& pairs,
                                     bool bold_with_colours) {
  const bool eight = depth != ColourDepth::Sixteen;
  auto natural = [&](uint8_t attr) {
    uint8_t f = attr & 15, b = attr >> 4;
    if (!eight) return PairLook{pc_to_ansi(f), pc_to_ansi(b), false};
    PairLook l{pc_to_ansi(f & 7), pc_to_ansi(b & 7), (f & 8) != 0 && bold_with_colours};
    // A bright colour on the dark form of itself would vanish: it takes
    // the contrasting colour of the eight, not bold, so that it still stands
    // apart from the bold dark grey beside it (white key names in grey text).
    if (l.fg == l.bg && f != b) {
      constexpr uint8_t kBlack = 0, kRed = 1, kBlue = 4, kWhite = 7;
      l.fg = (l.bg == kBlack || l.bg == kBlue || l.bg == kRed) ? kWhite : kBlack;
      l.bold = false;
    }
    return l;
  };
  auto keeps_contrast = [&](uint8_t attr, const PairLook& l) {
    double pc = contrast_ratio(vga_rgb(attr & 15), vga_rgb(attr >> 4));
    return contrast_ratio(xterm_foreground(l, depth), xterm256_rgb(l.bg)) >=
           std::min(pc, kLegible) - kSlack;
  };
  // The looks a pair may take on its background, in the order tried.
  std::vector<PairLook> candidates;
  auto choose = [&](uint8_t attr, const std::vector<PairLook>& taken) {
    PairLook first = natural(attr);
    auto free = [&](const PairLook& l) {
      return std::find(taken.begin(), taken.end(), l) == taken.end();
    };
    if (keeps_contrast(attr, first) && free(first)) return first;
    candidates.clear();
    for (int bold = 0; bold <= (eight && bold_with_colours ? 1 : 0); ++bold)
      for (int fg = 0; fg < (eight ? 8 : 16); ++fg)
        candidates.push_back(PairLook{uint8_t(fg), first.bg, bold == 1});
    auto nearest = [&](auto fits) -> const PairLook* {
      const PairLook* best = nullptr;
      for (const PairLook& c : candidates) {
        if (!fits(c)) continue;
        if (!best || distance_from(vga_rgb(attr & 15), xterm_foreground(c, depth)) <
                         distance_from(vga_rgb(attr & 15), xterm_foreground(*best, depth)))
          best = &c;
      }
      return best;
    };
    if (auto l = nearest([&](const PairLook& c) { return keeps_contrast(attr, c) && free(c); }))
      return *l;
    if (auto l = nearest([&](const PairLook& c) { return keeps_contrast(attr, c); })) return *l;
    // Nothing keeps the contrast: the most there is.
    return *std::max_element(candidates.begin(), candidates.end(), [&](auto& x, auto& y) {
      return contrast_ratio(xterm_foreground(x, depth), xterm256_rgb(x.bg)) <
             contrast_ratio(xterm_foreground(y, depth), xterm256_rgb(y.bg));
    });
  };

  std::array<PairLook, 256> looks;
  std::array<bool, 256> placed{};
  for (const auto& group : pairs.specified) {
    for (uint8_t attr : group) {
      if (placed[attr]) continue;
      // The looks of the pairs seen with this one, wherever they stand
      // together.
      std::vector<PairLook> taken;
      for (const auto& other : pairs.specified) {
        if (std::find(other.begin(), other.end(), attr) == other.end()) continue;
        for (uint8_t o : other)
          if (o != attr && placed[o]) taken.push_back(looks[o]);
      }
      looks[attr] = choose(attr, taken);
      placed[attr] = true;
    }
  }
  // The rest, the program's own pairs among them, as they come.
  for (int a = 0; a < 256; ++a)
    if (!placed[size_t(a)]) looks[size_t(a)] = natural(uint8_t(a));
  return looks;
}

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
