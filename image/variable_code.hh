#pragma once
// The module's variables by their 6-bit codes, decoded in one place: the
// codes 0 to 31 name single bits, 32 to 47 bytes and the even codes 48 to 62
// 16-bit words; the odd codes 49 to 63 name nothing. The decoder gives a
// code's class, its index in the module's 16 bytes of RAM and its name. The
// keyword table takes the names and codes from here, the simulated module
// and the DEBUG display the places of the values.
#include <array>
#include <cstdint>
#include <string_view>

namespace brimo::image {

enum class VariableClass : uint8_t { Bit, Byte, Word, None };

// The names, in the order the keyword table lists them: a group is one name,
// or a prefix numbered from 0 over consecutive codes of its class (a word
// takes two codes, so the words' codes are even).
struct VariableGroup {
  VariableClass cls;
  uint8_t first_code;
  uint8_t count;
  bool numbered;
  const char* name;  // the name, or the prefix of the numbered names
};
// clang-format off
inline constexpr std::array<VariableGroup, 8> kVariableGroups = {{
    {VariableClass::Word, 48,  1, false, "PORT"},
    {VariableClass::Word, 50,  7, true,  "W"},
    {VariableClass::Byte, 32,  1, false, "PINS"},
    {VariableClass::Byte, 33,  1, false, "DIRS"},
    {VariableClass::Byte, 34, 14, true,  "B"},
    {VariableClass::Bit,   0,  8, true,  "PIN"},
    {VariableClass::Bit,   8,  8, true,  "DIR"},
    {VariableClass::Bit,  16, 16, true,  "BIT"},
}};
// clang-format on

constexpr int code_step(VariableClass cls) {
  return cls == VariableClass::Word ? 2 : 1;
}
constexpr bool in_group(const VariableGroup& g, uint8_t code) {
  return code >= g.first_code && code < g.first_code + g.count * code_step(g.cls) &&
         (code - g.first_code) % code_step(g.cls) == 0;
}

// A name of at most 5 characters (BIT15), NUL-terminated; empty for a code
// that names nothing.
struct VariableName {
  std::array<char, 8> text{};
  constexpr std::string_view view() const { return text.data(); }
};

struct Variable {
  VariableClass cls = VariableClass::None;
  // Within its class: bits 0 to 31, bytes 0 to 15, words 0 to 7.
  uint8_t index = 0;
  VariableName name;

  // The RAM byte that holds the variable (for a word its low byte; the high
  // byte follows) and, for a bit, its place in that byte.
  constexpr int byte() const {
    return cls == VariableClass::Bit ? index >> 3 : cls == VariableClass::Word ? 2 * index : index;
  }
  constexpr int bit() const { return index & 7; }
};

// Works a code out from the groups; decode_variable looks it up.
constexpr Variable variable_from_groups(uint8_t code) {
  Variable v;
  for (const VariableGroup& g : kVariableGroups) {
    if (!in_group(g, code)) continue;
    v.cls = g.cls;
    // A class's codes start at the first code of its first group.
    uint8_t class_start = g.first_code;
    for (const VariableGroup& other : kVariableGroups)
      if (other.cls == g.cls && other.first_code < class_start) class_start = other.first_code;
    v.index = uint8_t((code - class_start) / code_step(g.cls));
    size_t n = 0;
    for (const char* c = g.name; *c != 0; ++c) v.name.text[n++] = *c;
    if (g.numbered) {
      const int number = (code - g.first_code) / code_step(g.cls);
      if (number >= 10) v.name.text[n++] = char('0' + number / 10);
      v.name.text[n++] = char('0' + number % 10);
    }
    break;
  }
  return v;
}

inline constexpr int kVariableCodes = 64;
inline constexpr std::array<Variable, kVariableCodes> kVariables = [] {
  std::array<Variable, kVariableCodes> variables{};
  for (int code = 0; code < kVariableCodes; ++code)
    variables[size_t(code)] = variable_from_groups(uint8_t(code));
  return variables;
}();

// The variable a code names (class None for a code that names nothing).
constexpr const Variable& decode_variable(uint8_t code) {
  return kVariables[size_t(code < kVariableCodes ? code : kVariableCodes - 1)];
}
constexpr VariableClass variable_class(uint8_t code) {
  return decode_variable(code).cls;
}

// A variable's value, its RAM bytes read through `ram(k)`; 0 for a code that
// names nothing.
template <class Ram>
constexpr uint16_t variable_value(const Variable& v, Ram&& ram) {
  switch (v.cls) {
    case VariableClass::Bit:
      return (ram(v.byte()) >> v.bit()) & 1;
    case VariableClass::Byte:
      return ram(v.byte());
    case VariableClass::Word:
      return uint16_t(ram(v.byte()) | ram(v.byte() + 1) << 8);
    case VariableClass::None:
      break;
  }
  return 0;
}

}  // namespace brimo::image
