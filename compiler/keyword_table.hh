#pragma once
// The built-in vocabulary of the BASIC dialect: instruction, directive and
// clause words, operator and punctuation spellings, the module's variables,
// the named constants and the DEBUG words. Every compile loads all of it into
// the symbol table, so keywords and user names are found by one lookup.
#include <array>
#include <cstdint>

namespace brimo {

enum class TokenType : uint8_t {
  Constant = 0x00,
  Variable = 0x01,
  AddressSymbol = 0x02,
  UndefinedName = 0x03,
  Instruction = 0x04,
  Rem = 0x05,
  SymbolDirective = 0x06,
  EepromDirective = 0x07,
  Min = 0x08,
  Max = 0x09,
  And = 0x0A,
  Or = 0x0B,
  Then = 0x0C,
  To = 0x0D,
  Step = 0x0E,
  DebugCommand = 0x0F,
  DebugFormat = 0x10,
  NotEqual = 0x11,
  LessEqual = 0x12,
  GreaterEqual = 0x13,
  EqualMinus = 0x14,
  StarStar = 0x15,
  SlashSlash = 0x16,
  AndSlash = 0x17,
  OrSlash = 0x18,
  XorSlash = 0x19,
  Equal = 0x1A,
  Plus = 0x1B,
  Minus = 0x1C,
  Star = 0x1D,
  Slash = 0x1E,
  Less = 0x1F,
  Greater = 0x20,
  Ampersand = 0x21,
  Bar = 0x22,
  Caret = 0x23,
  Hash = 0x24,
  LeftParen = 0x25,
  RightParen = 0x26,
  Comma = 0x27,
  Colon = 0x28,
  EndOfLine = 0x29,
};

struct KeywordEntry {
  const char* name;  // 1 to 8 characters, letters upper-cased
  TokenType type;
  uint16_t value;
};

inline constexpr int kKeywordCount = 146;
extern const std::array<KeywordEntry, kKeywordCount> kKeywordTable;

// DEBUG command values (type DebugCommand).
inline constexpr uint16_t kDebugCls = 1;
inline constexpr uint16_t kDebugCr = 2;

}  // namespace brimo
