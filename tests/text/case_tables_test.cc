// The case tables of each code page, and the word and hex-digit tests.
#include "text/case_tables.hh"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace brimo {
namespace {

struct PageCase {
  uint16_t page;
  int pairs;
  const char* list;  // "lower>upper ..." in hexadecimal, as the code page defines them
};

const PageCase kPages[] = {
    {437, 8, "81>9A 82>90 84>8E 86>8F 87>80 91>92 94>99 A4>A5"},
    {850, 29,
     "81>9A 82>90 83>B6 84>8E 85>B7 86>8F 87>80 88>D2 89>D3 8A>D4 8B>D8 8C>D7 8D>DE 91>92 93>E2 "
     "94>99 95>E3 96>EA 97>EB 9B>9D A0>B5 A1>D6 A2>E0 A3>E9 A4>A5 C6>C7 E4>E5 E7>E8 EC>ED"},
    {852, 40,
     "81>9A 82>90 83>B6 84>8E 85>DE 86>8F 87>80 88>9D 89>D3 8B>8A 8C>D7 92>91 93>E2 94>99 96>95 "
     "98>97 9C>9B 9F>AC A0>B5 A1>D6 A2>E0 A3>E9 A5>A4 A7>A6 A9>A8 AB>8D AD>B8 BE>BD C7>C6 D0>D1 "
     "D4>D2 D8>B7 E4>E3 E5>D5 E7>E6 EA>E8 EC>ED EE>DD FB>EB FD>FC"},
    {860, 18,
     "81>9A 82>90 83>8F 84>8E 85>91 87>80 88>89 8A>92 8D>98 93>8C 94>99 95>A9 97>9D A0>86 A1>8B "
     "A2>9F A3>96 A4>A5"},
    {863, 13, "81>9A 82>90 83>84 85>8E 87>80 88>92 89>94 8A>91 8B>95 8C>A8 93>99 96>9E 97>9D"},
    {865, 9, "81>9A 82>90 84>8E 86>8F 87>80 91>92 94>99 9B>9D A4>A5"},
};

TEST(CaseTables, EveryCodePageMapsExactlyItsPairsAndTheAsciiLetters) {
  for (const PageCase& c : kPages) {
    CaseTables t = case_tables_for(c.page);
    int expected_upper[256], expected_lower[256];
    for (int b = 0; b < 256; ++b) expected_upper[b] = expected_lower[b] = b;
    for (int k = 0; k < 26; ++k) {
      expected_upper['a' + k] = 'A' + k;
      expected_lower['A' + k] = 'a' + k;
    }
    std::istringstream in(c.list);
    std::string pair;
    int count = 0;
    while (in >> pair) {
      int lower = std::stoi(pair.substr(0, 2), nullptr, 16);
      int upper = std::stoi(pair.substr(3, 2), nullptr, 16);
      expected_upper[lower] = upper;
      expected_lower[upper] = lower;
      ++count;
    }
    EXPECT_EQ(count, c.pairs) << c.page;
    for (int b = 0; b < 256; ++b) {
      EXPECT_EQ(t.to_upper(uint8_t(b)), expected_upper[b]) << c.page << " byte " << b;
      EXPECT_EQ(t.to_lower(uint8_t(b)), expected_lower[b]) << c.page << " byte " << b;
    }
  }
}

TEST(CaseTables, WordCharacters) {
  CaseTables t = case_tables_for(437);
  struct {
    uint8_t ch;
    bool word;
    uint8_t returned;
  } cases[] = {{'a', true, 'A'},    {'Z', true, 'Z'},  {'@', false, '@'},   {'_', true, '_'},
               {'7', true, '7'},    {' ', false, ' '}, {0xE1, false, 0xE1}, {0x82, true, 0x90},
               {0x00, false, 0x00}, {'[', false, '['}};
  for (auto c : cases) {
    WordChar w = t.is_word_char(c.ch);
    EXPECT_EQ(w.is_word, c.word) << int(c.ch);
    EXPECT_EQ(w.ch, c.returned) << int(c.ch);
  }
  for (const PageCase& c : kPages) {
    WordChar w = case_tables_for(c.page).is_word_char(0x82);
    EXPECT_TRUE(w.is_word) << c.page;
    EXPECT_EQ(w.ch, 0x90) << c.page;
  }
}

TEST(CaseTables, HexDigits) {
  CaseTables t = case_tables_for(437);
  EXPECT_EQ(t.is_hex_digit('0'), 0);
  EXPECT_EQ(t.is_hex_digit('9'), 9);
  EXPECT_EQ(t.is_hex_digit('a'), 10);
  EXPECT_EQ(t.is_hex_digit('f'), 15);
  EXPECT_EQ(t.is_hex_digit('F'), 15);
  EXPECT_FALSE(t.is_hex_digit('G'));
  EXPECT_FALSE(t.is_hex_digit(':'));
  EXPECT_FALSE(t.is_hex_digit('/'));
  EXPECT_FALSE(t.is_hex_digit('@'));
}

}  // namespace
}  // namespace brimo
