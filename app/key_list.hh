#pragma once
// The list of brimo's keys that F1 shows, one entry a line: the keys as the
// user presses them, what they do, and the key codes the entry stands for
// (every key the tables bind has its entry). A new command adds its line.
#include <array>
#include <span>
#include <string_view>

#include "console/key_code.hh"

namespace brimo {

struct KeyListEntry {
  std::string_view keys;
  std::string_view what;
  // The codes the line covers; unused places hold 0.
  std::array<KeyCode, 12> codes;
};

std::span<const KeyListEntry> key_list();

}  // namespace brimo
