#include "tools/brimoc_gtkw.hh"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace brimo::brimoc {

namespace {

namespace fs = std::filesystem;

// The window the save file asks for, and the part of it the waves take
// (less the signal names and the margins), in pixels: tall enough for every
// row (a signal, a group's opening and closing line) below the menus and
// the time scale, as far as a common screen allows.
constexpr int kWindowWidth = 1200;
constexpr int kMenusHeight = 170;
constexpr int kRowHeight = 23;
constexpr int kMinWindowHeight = 400;
constexpr int kMaxWindowHeight = 1000;
constexpr int kNamesWidth = 180;
// A curve takes this many rows more than a level, to show its shape.
constexpr int kAnalogExtraRows = 2;
constexpr int kWaveWidth = 900;
constexpr int kFramePixels = 200;

// GTKWave's trace flags.
constexpr unsigned kHex = 0x2;
constexpr unsigned kDecimal = 0x4;
constexpr unsigned kBinary = 0x8;
constexpr unsigned kRightJustify = 0x20;
constexpr unsigned kBlank = 0x200;
constexpr unsigned kAscii = 0x800;
constexpr unsigned kAnalogStep = 0x8000;
constexpr unsigned kAnalogBlankStretch = 0x20000;
constexpr unsigned kGroupBegin = 0x800000;
constexpr unsigned kGroupEnd = 0x1000000;

unsigned flags_of(VcdSignal::Look look) {
  switch (look) {
    case VcdSignal::Look::Bit:
    case VcdSignal::Look::Event:
      return kRightJustify | kBinary;
    case VcdSignal::Look::Decimal:
      return kRightJustify | kDecimal;
    case VcdSignal::Look::Ascii:
      return kRightJustify | kAscii;
    case VcdSignal::Look::Analog:
      return kRightJustify | kDecimal | kAnalogStep;
  }
  return kRightJustify | kHex;
}

void flags(std::string& out, unsigned f) {
  char text[16];
  std::snprintf(text, sizeof text, "@%x\n", f);
  out += text;
}

}  // namespace

std::string dump_path_for(const std::string& dump, const std::string& save) {
  std::error_code ec;
  const fs::path dump_abs = fs::absolute(dump, ec);
  if (ec) return dump;
  const fs::path save_dir = fs::absolute(save, ec).parent_path();
  if (ec) return dump_abs.string();
  const fs::path relative =
      dump_abs.lexically_normal().lexically_relative(save_dir.lexically_normal());
  if (relative.empty()) return dump_abs.string();
  return relative.string();
}

std::string gtkwave_save_file(const std::vector<VcdSignal>& signals, const std::string& dump_path,
                              uint64_t end_us, const std::string& version) {
  std::string out = "[*]\n[*] " + version + ": the pins of a run of the simulated module\n[*]\n";
  out += "[dumpfile] \"" + dump_path + "\"\n";
  out += "[timestart] 0\n";
  int rows = 0;
  const char* counted = nullptr;
  for (const VcdSignal& s : signals) {
    if (!counted || std::string(counted) != s.group) rows += 2;
    counted = s.group;
    rows += 1 + (s.look == VcdSignal::Look::Analog ? kAnalogExtraRows : 0);
  }
  const int height =
      std::clamp(kMenusHeight + rows * kRowHeight, kMinWindowHeight, kMaxWindowHeight);
  out += "[size] " + std::to_string(kWindowWidth) + " " + std::to_string(height) + "\n";
  out += "[pos] -1 -1\n";
  // The zoom is minus the base-2 logarithm of the time a frame of 200
  // pixels stands for: the whole run across the waves' width.
  const double per_frame = double(end_us == 0 ? 1 : end_us) * kFramePixels / kWaveWidth;
  char zoom[64];
  std::snprintf(zoom, sizeof zoom, "*%.6f -1", -std::log2(per_frame));
  out += zoom;
  for (int marker = 0; marker < 26; ++marker) out += " -1";
  out += '\n';
  out += "[sst_expanded] 0\n";
  out += "[signals_width] " + std::to_string(kNamesWidth) + "\n";
  const char* group = nullptr;
  auto close_group = [&] {
    if (!group) return;
    flags(out, kBlank | kGroupEnd);
    out += std::string("-") + group + '\n';
  };
  for (const VcdSignal& s : signals) {
    if (!group || std::string(group) != s.group) {
      close_group();
      group = s.group;
      flags(out, kBlank | kGroupBegin);
      out += std::string("-") + group + '\n';
    }
    flags(out, flags_of(s.look));
    out += "module." + s.name + '\n';
    if (s.look == VcdSignal::Look::Analog) {
      flags(out, kBlank | kAnalogBlankStretch);
      for (int row = 0; row < kAnalogExtraRows; ++row) out += "-\n";
    }
  }
  close_group();
  return out;
}

}  // namespace brimo::brimoc
