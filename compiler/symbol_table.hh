#pragma once
// Every name and operator spelling a program may use, with its token type and
// value: the keywords first, then the program's SYMBOL aliases and labels.
// Records live in one fixed store, chained by the sum of their characters.
#include <array>
#include <cstdint>

#include "compiler/keyword_table.hh"

namespace brimo {

struct SymbolValue {
  TokenType type;
  uint16_t value;
  // The program's own name (a SYMBOL alias or a label), not a keyword.
  bool program_name = false;
  // Where its record is in the store: the same name, the same record.
  uint16_t record = 0;
};

class SymbolTable {
 public:
  static constexpr int kChains = 256;
  static constexpr int kStoreBytes = 3584;
  // A record is a 2-byte link, the name and its NUL, the type and a 2-byte value.
  static constexpr int kRecordOverhead = 6;
  static constexpr int kLargestRecord = 32 + kRecordOverhead;

  // Empties the table and inserts the whole keyword table, in table order
  // (as a copy of a table that did so once, since every compile starts here).
  void load_keywords();
  // Inserts a name (length 1 to 32, upper-cased). Returns false when fewer
  // than kLargestRecord bytes of the store are free; nothing is inserted then.
  [[nodiscard]] bool insert(const uint8_t* name, uint8_t length, TokenType type, uint16_t value);
  // Looks a name up; on success sets found to its type and value.
  bool find(const uint8_t* name, uint8_t length, SymbolValue& found) const;

  uint16_t used_bytes() const { return free_; }
  // Whether a name of any length would fit; the next record goes at used_bytes().
  bool has_room() const { return kStoreBytes - free_ >= kLargestRecord; }

 private:
  static uint8_t chain_of(const uint8_t* name, uint8_t length);
  void insert_keywords();
  // Links are store offsets + 1, so that 0 ends a chain.
  std::array<uint16_t, kChains> heads_{};
  std::array<uint8_t, kStoreBytes> store_{};
  uint16_t free_ = 0;
  // Records from here on are the program's own names.
  uint16_t keyword_bytes_ = 0;
};

}  // namespace brimo
