#pragma once
// A DispatchTable binds 16-bit codes (keys, file error codes, token types) to
// handlers; the first entry with an equal code wins. A table is a constant
// array of entries and ends where the array ends: no entry closes it.
#include <cstdint>
#include <span>

namespace brimo {

template <class Handler>
struct DispatchEntry {
  uint16_t code;
  Handler handler;
};

// The handler bound to the code, or nullptr when the table holds no entry for it.
template <class Handler>
const Handler* dispatch(uint16_t code, std::span<const DispatchEntry<Handler>> table) {
  for (const auto& entry : table) {
    if (entry.code == code) return &entry.handler;
  }
  return nullptr;
}

template <class Handler, size_t N>
const Handler* dispatch(uint16_t code, const DispatchEntry<Handler> (&table)[N]) {
  return dispatch(code, std::span<const DispatchEntry<Handler>>(table, N));
}

}  // namespace brimo
