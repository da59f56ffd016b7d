#pragma once
// What a position of the text is as the compiler reads it: the classes that
// assist mode colours the text by.
#include <cstdint>

namespace brimo {

enum class SyntaxRole : uint8_t {
  Plain = 0,       // blanks, operators, punctuation, line ends, names the compiler does not know
  Keyword = 1,     // instruction, directive and clause words, REM, CLS and CR
  Variable = 2,    // the module's variables and pins
  Constant = 3,    // numbers and the named constants
  Label = 4,       // labels where they are defined and where they are used
  SymbolName = 5,  // names that SYMBOL defined, wherever they stand
  String = 6,      // the characters of a string and its quotes
  Comment = 7,     // after ' or a REM statement, to the end of the line
  Error = 8,       // the token of a compile error
  Warning = 9,     // the token of a warning
};
inline constexpr int kSyntaxRoles = 10;

}  // namespace brimo
