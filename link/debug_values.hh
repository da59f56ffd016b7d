#pragma once
// The values a DEBUG statement shows, as numbers rather than text: which
// variables its descriptor shows and by what names, and their values in a
// record. brimoc run --csv writes them as rows, brimo's plot draws them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image/compile_result.hh"
#include "image/variable_code.hh"
#include "link/link_layer.hh"

namespace brimo {

struct DebugItem {
  uint8_t code = 0;
  // The name the statement shows it with, as written (upper case); empty
  // for an item shown without its name (#B0).
  std::string_view name;
};

// At most one item a variable code.
inline constexpr int kMaxDebugItems = image::kVariableCodes;
using DebugItems = std::array<DebugItem, kMaxDebugItems>;

// The variables a descriptor shows, in its order, each the first time it
// shows it; returns how many. The names point into the descriptor.
int debug_items(std::span<const uint8_t> descriptor, DebugItems& out);

// The items of the statement that sent the record; 0 when no statement has
// its key.
int record_items(const DebugTable& table, const ModuleRecord& record, DebugItems& out);

// What to call an item: its name in the statement, else the name SYMBOL
// gave the variable, else the variable's own (B2).
std::string item_name(const DebugItem& item, const VariableNames& names);

}  // namespace brimo
