#pragma once
// The largest sources a benchmark compiles: 65,535 characters, the most
// brimo holds, in the disk form's line ends (CR).
#include <string>

namespace brimo::bench {

inline std::string maximal_source() {
  std::string s = "SYMBOL led = 5\rSYMBOL count = B2\r";
  for (int i = 0; s.size() < 3000; ++i) {
    s += "loop" + std::to_string(i) + ": HIGH led : PAUSE 1000 ' switch on\r";
    s += "LOW led : TOGGLE PIN3 : count = count + 1 ' and off again\r";
    s += "REM a comment line with several words in it\r";
  }
  while (s.size() < 65535 - 90) {
    s += "' filler comment: the rest of the text is remarks that the lexer skips\r";
  }
  s += "REM end";
  s.resize(65535, ' ');
  return s;
}

// Tokens throughout: EEPROM lists write no program bits, so they can fill
// the whole text.
inline std::string dense_source() {
  std::string s;
  while (s.size() < 65535 - 80) {
    s += "EEPROM 0, (1, 2, 3, $FF, %101, \"AB\", 250, 7, 8, 9, 10, 11, 12, 13, 14, 15)\r";
  }
  s += "HIGH 1";
  return s;
}

}  // namespace brimo::bench
