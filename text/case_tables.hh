#pragma once
// Upper- and lower-case tables of the active code page, and the word-character
// and hexadecimal-digit tests built on them.
#include <array>
#include <cstdint>
#include <optional>

namespace brimo {

struct WordChar {
  bool is_word;
  uint8_t ch;  // the character itself, or its upper-case form (see is_word_char)
};

struct CaseTables {
  std::array<uint8_t, 256> upper_table{};
  std::array<uint8_t, 256> lower_table{};

  uint8_t to_upper(uint8_t ch) const { return upper_table[ch]; }
  uint8_t to_lower(uint8_t ch) const { return lower_table[ch]; }
  // Inline: the lexer asks it of every character of every name.
  WordChar is_word_char(uint8_t ch) const {
    if (ch < '0') return {false, ch};
    if (ch <= '9' || ch == '_') return {true, ch};
    return {upper_table[ch] != lower_table[ch], upper_table[ch]};
  }
  std::optional<uint8_t> is_hex_digit(uint8_t ch) const;
};

// Builds the tables for one code page number (437's for a page the table
// does not hold).
CaseTables case_tables_for(uint16_t code_page);

}  // namespace brimo
