// Any DebugTable store, entry count and record renders within the text
// area: the write position stays in range and the spare row stays blank.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "link/debug_text.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 34) return 0;
  const uint8_t rows = data[0];
  brimo::ModuleRecord record;
  std::memcpy(record.bytes.data(), data + 2, 32);
  brimo::DebugTable table;
  table.entry_count = uint16_t(data[1] * 3);
  const size_t store = std::min(size - 34, size_t(brimo::DebugTable::kStoreBytes));
  std::memcpy(table.store.data(), data + 34, store);
  brimo::DebugText text(rows);
  for (int pass = 0; pass < 4; ++pass) {
    brimo::render_record(text, table, record);
    if (text.position() > text.rows() * brimo::DebugText::kColumns) std::abort();
    for (uint8_t ch : text.row(text.rows()))
      if (ch != ' ') std::abort();
    record.bytes[8] = uint8_t(record.bytes[8] + 1);
  }
  return 0;
}
