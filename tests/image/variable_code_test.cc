// The variable codes: every one of the 64 codes decodes to the class, RAM
// place and name that the module and the source give it.
#include "image/variable_code.hh"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace brimo::image {
namespace {

struct Expected {
  VariableClass cls;
  std::string name;
  int byte;  // the RAM byte (a word's low byte)
  int bit;   // for a bit, its place in the byte
};

// The rule as the module documents it: PINn = n, DIRn = 8 + n, BITn = 16 + n
// are bits of RAM bytes 0, 1 and 2-3; PINS = 32 and DIRS = 33 are bytes 0
// and 1, Bn = 34 + n is byte 2 + n; PORT = 48 is bytes 0-1 and Wn = 50 + 2n
// bytes 2 + 2n and 3 + 2n; the odd codes from 49 name nothing.
std::string numbered(const char* prefix, int number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

Expected expected(int code) {
  auto n = numbered;
  if (code < 8) return {VariableClass::Bit, n("PIN", code), 0, code};
  if (code < 16) return {VariableClass::Bit, n("DIR", code - 8), 1, code - 8};
  if (code < 32) return {VariableClass::Bit, n("BIT", code - 16), 2 + (code - 16) / 8, code % 8};
  if (code == 32) return {VariableClass::Byte, "PINS", 0, 0};
  if (code == 33) return {VariableClass::Byte, "DIRS", 1, 0};
  if (code < 48) return {VariableClass::Byte, n("B", code - 34), code - 32, 0};
  if (code % 2 == 1) return {VariableClass::None, "", 0, 0};
  if (code == 48) return {VariableClass::Word, "PORT", 0, 0};
  return {VariableClass::Word, n("W", (code - 50) / 2), code - 48, 0};
}

TEST(VariableCode, EveryCodeHasItsClassPlaceAndName) {
  for (int code = 0; code < 64; ++code) {
    const Expected e = expected(code);
    const Variable& v = decode_variable(uint8_t(code));
    EXPECT_EQ(v.cls, e.cls) << code;
    EXPECT_EQ(std::string(v.name.view()), e.name) << code;
    if (e.cls == VariableClass::None) continue;
    EXPECT_EQ(v.byte(), e.byte) << code;
    if (e.cls == VariableClass::Bit) {
      EXPECT_EQ(v.bit(), e.bit) << code;
    }
  }
  // Past the 6 bits of a field: nothing.
  EXPECT_EQ(decode_variable(64).cls, VariableClass::None);
  EXPECT_EQ(decode_variable(255).cls, VariableClass::None);
}

TEST(VariableCode, ValuesComeFromTheirBytes) {
  std::array<uint8_t, 16> ram{};
  for (int k = 0; k < 16; ++k) ram[size_t(k)] = uint8_t(0x11 * k + 0x0F);
  auto read = [&](int code) {
    return variable_value(decode_variable(uint8_t(code)), [&](int k) { return ram[size_t(k)]; });
  };
  EXPECT_EQ(read(32), 0x0F);    // PINS
  EXPECT_EQ(read(47), 0x0E);    // B13, byte 15
  EXPECT_EQ(read(48), 0x200F);  // PORT: bytes 0 and 1
  EXPECT_EQ(read(62), 0x0EFD);  // W6: bytes 14 and 15
  EXPECT_EQ(read(0), 1);        // PIN0: 0x0F bit 0
  EXPECT_EQ(read(4), 0);        // PIN4: 0x0F bit 4
  EXPECT_EQ(read(13), 1);       // DIR5: 0x20 bit 5
  EXPECT_EQ(read(31), 0);       // BIT15: byte 3 (0x42) bit 7
  EXPECT_EQ(read(30), 1);       // BIT14: byte 3 (0x42) bit 6
  EXPECT_EQ(read(49), 0);       // names nothing
}

}  // namespace
}  // namespace brimo::image
