#include "compiler/symbol_table.hh"

#include <cstring>

namespace brimo {

namespace {

uint16_t read16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
void write16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

}  // namespace

uint8_t SymbolTable::chain_of(const uint8_t* name, uint8_t length) {
  uint8_t sum = 0;
  for (uint8_t i = 0; i < length; ++i) sum = uint8_t(sum + name[i]);
  return sum;
}

void SymbolTable::insert_keywords() {
  heads_.fill(0);
  free_ = 0;
  for (const KeywordEntry& k : kKeywordTable) {
    const auto* name = reinterpret_cast<const uint8_t*>(k.name);
    // The keyword records take 1386 bytes of 3584; they always fit.
    (void)insert(name, uint8_t(std::strlen(k.name)), k.type, k.value);
  }
  keyword_bytes_ = free_;
}

void SymbolTable::load_keywords() {
  static const SymbolTable kLoaded = [] {
    SymbolTable table;
    table.insert_keywords();
    return table;
  }();
  heads_ = kLoaded.heads_;
  std::memcpy(store_.data(), kLoaded.store_.data(), kLoaded.free_);
  free_ = kLoaded.free_;
  keyword_bytes_ = kLoaded.keyword_bytes_;
}

bool SymbolTable::insert(const uint8_t* name, uint8_t length, TokenType type, uint16_t value) {
  const uint8_t chain = chain_of(name, length);
  // Find the last record of the chain, so that every chain keeps insertion order.
  uint16_t last = 0;
  for (uint16_t link = heads_[chain]; link != 0; link = read16(&store_[link - 1])) last = link;
  if (!has_room()) return false;
  uint8_t* record = &store_[free_];
  write16(record, 0);
  std::memcpy(record + 2, name, length);
  record[2 + length] = 0;
  record[3 + length] = uint8_t(type);
  write16(record + 4 + length, value);
  const uint16_t self = uint16_t(free_ + 1);
  if (last == 0) {
    heads_[chain] = self;
  } else {
    write16(&store_[last - 1], self);
  }
  free_ = uint16_t(free_ + length + kRecordOverhead);
  return true;
}

bool SymbolTable::find(const uint8_t* name, uint8_t length, SymbolValue& found) const {
  for (uint16_t link = heads_[chain_of(name, length)]; link != 0;
       link = read16(&store_[link - 1])) {
    const uint8_t* record = &store_[link - 1];
    // The stored name matches when it has the same characters and ends here.
    // Names hold no NUL, so a shorter stored name stops the loop at its end.
    uint8_t i = 0;
    while (i < length && record[2 + i] == name[i]) ++i;
    if (i == length && record[2 + length] == 0) {
      found.type = TokenType(record[3 + length]);
      found.value = read16(record + 4 + length);
      found.program_name = link - 1 >= keyword_bytes_;
      found.record = uint16_t(link - 1);
      return true;
    }
  }
  return false;
}

}  // namespace brimo
