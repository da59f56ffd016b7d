#pragma once
// The module's program image format, as the compiler writes it and the
// simulated module decodes it. Image byte i holds EEPROM address 255 - i; bit
// address b is bit 7 - (b mod 8) of byte b div 8; every field is stored most
// significant bit first. The instructions and their fields are in
// instruction_format.hh, the variable codes in variable_code.hh.
#include <array>
#include <cstdint>

namespace brimo::image {

inline constexpr int kImageBytes = 256;
inline constexpr int kImageBits = 2048;
using Bytes = std::array<uint8_t, kImageBytes>;

// Header: byte 0 the data limit, bits 8 to 18 the gosub_table address; the
// program's first instruction at bit 19.
inline constexpr int kDataLimitBit = 0;
inline constexpr int kGosubTableBit = 8;
inline constexpr int kProgramStartBit = 19;

inline constexpr int kInstructionBits = 5;
inline constexpr int kAddressBits = 11;
inline constexpr int kVariableBits = 6;
inline constexpr int kGosubNumberBits = 4;
inline constexpr int kAssignOperatorBits = 4;
inline constexpr int kConditionBits = 5;
inline constexpr int kMaxGosubs = 16;
inline constexpr int kMaxForDepth = 8;
// The module's return stack: the GOSUBs that can be open at once.
inline constexpr int kGosubStackDepth = 4;

// Operand field: a variable is 0 and its 6-bit code; a constant is a 3-bit
// prefix and the value in 1, 4, 8 or 16 bits.
inline constexpr uint8_t kOperandVariable = 0;  // 1 bit
inline constexpr int kConstantPrefixBits = 3;
struct ConstantForm {
  uint8_t prefix;
  uint8_t width;
};
inline constexpr std::array<ConstantForm, 4> kConstantForms = {
    {{0b100, 1}, {0b101, 4}, {0b110, 8}, {0b111, 16}}};
// The constant form for a value: chosen from the value alone.
constexpr ConstantForm constant_form(uint16_t value) {
  if (value > 0xFF) return kConstantForms[3];
  if (value >= 16) return kConstantForms[2];
  if (value >= 2) return kConstantForms[1];
  return kConstantForms[0];
}

// Assignment operator codes (4 bits).
// clang-format off
enum class AssignOperator : uint8_t {
  EqualMinus = 0, Equal, Minus, Plus, Star, StarStar, SlashSlash, Slash,
  AndNot, And, OrNot, Or, XorNot, Xor, Min, Max,
};
// clang-format on

// Comparison codes (low 3 bits of a condition field); bit 4: another
// comparison follows; bit 3: it is joined by OR.
enum class Comparison : uint8_t { Less = 1, Greater, NotEqual, Equal, LessEqual, GreaterEqual };
inline constexpr uint8_t kConditionMore = 0x10;
inline constexpr uint8_t kConditionOr = 0x08;

// DebugDescriptor bytes.
namespace descriptor {
inline constexpr uint8_t End = 0;
inline constexpr uint8_t Cls = 1;
inline constexpr uint8_t Cr = 2;
inline constexpr uint8_t NamedItem = 3;
inline constexpr uint8_t Value = 4;  // followed by the variable code and the format
}  // namespace descriptor
enum class DebugFormat : uint8_t { Decimal = 0, Hex = 1, Binary = 2, Character = 3 };

}  // namespace brimo::image
