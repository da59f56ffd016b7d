#include "text/case_tables.hh"

#include "codepage/case_pairs.hh"

namespace brimo {

CaseTables case_tables_for(uint16_t code_page) {
  const uint8_t* pairs = codepage::case_pairs(code_page);
  CaseTables t;
  for (int b = 0; b < 256; ++b) t.upper_table[b] = t.lower_table[b] = uint8_t(b);
  for (int k = 0; k < 26; ++k) {
    t.upper_table[0x61 + k] = uint8_t(0x41 + k);
    t.lower_table[0x41 + k] = uint8_t(0x61 + k);
  }
  for (const uint8_t* p = pairs; *p != 0; p += 2) {
    t.upper_table[p[0]] = p[1];
    t.lower_table[p[1]] = p[0];
  }
  return t;
}

std::optional<uint8_t> CaseTables::is_hex_digit(uint8_t ch) const {
  uint8_t d = upper_table[ch];
  if (d >= '0' && d <= '9') return uint8_t(d - '0');
  if (d >= 'A' && d <= 'F') return uint8_t(d - 'A' + 10);
  return std::nullopt;
}

}  // namespace brimo
