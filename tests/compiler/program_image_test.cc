// The program image: header, bit packing, EEPROM data and the data limit.
#include <gtest/gtest.h>

#include "fixtures/compiler_fixture.hh"

namespace brimo {
namespace {

using testing::image_bits;
using testing::packed;
using ImageFixture = testing::CompilerFixture;

// Checks the finished 256-byte image: a 19-bit header, the instructions packed without gaps, the
// END, and EEPROM data growing down from the last byte. Byte 0 is derived from the program length
// and the 11 bits after it hold the address of the gosub_table. Program and data share the same
// bytes, so the tests at the end push each against the other until the compiler refuses.
TEST_F(ImageFixture, HighOne) {
  const CompileResult& r = compile("HIGH 1");
  // Byte 0 is 255 - 33 / 8 = 251. The next 11 bits are 33, the gosub_table address, followed by
  // 00000 for HIGH, 1001 for the constant 1 and 11111 for END: 19 + 5 + 4 + 5 = 33 bits. The other
  // bytes start as zero, so the comparison also covers the unused part.
  image::Bytes expected{};
  expected[0] = 0xFB;
  expected[1] = 0x04;
  expected[2] = 0x20;
  expected[3] = 0x9F;
  expected[4] = 0x80;
  EXPECT_EQ(r.image, expected);
  EXPECT_EQ(r.program_bits, 33);
  EXPECT_FALSE(r.has_debug);
  EXPECT_EQ(r.debug.entry_count, 0);
}

TEST_F(ImageFixture, EmptyProgramIsALoneEnd) {
  for (const char* source : {"", "\n\n", " : : \n", "REM nothing here", "' a comment"}) {
    SCOPED_TRACE(source);
    const CompileResult& r = compile(source);
    EXPECT_EQ(r.image[0], 252);
    EXPECT_EQ(image_bits(r, 8, 11), "00000011000");  // gosub_table at 24
    EXPECT_EQ(image_bits(r, 19, 5), "11111");
    EXPECT_EQ(r.program_bits, 24);
    // The 24 program bits fill bytes 0 to 2 exactly.
    for (int i = 3; i < 256; ++i) ASSERT_EQ(r.image[i], 0) << i;
  }
}

// The value picks the shortest form: prefix 100 with 1 bit for 0 and 1, 101 with 4 bits up to 15,
// 110 with 8 bits up to 255, and 111 with 16 bits above that. A variable is a 0 and its six-bit
// code. The rows sit on both sides of these limits.
TEST_F(ImageFixture, OperandWidthsFollowTheValue) {
  struct Case {
    const char* source;
    const char* bits;
  } cases[] = {
      {"HIGH 0", "00000 100 0"},
      {"HIGH 1", "00000 100 1"},
      {"HIGH 5", "00000 101 0101"},
      {"HIGH 15", "00000 101 1111"},
      {"HIGH 16", "00000 110 00010000"},
      {"HIGH 255", "00000 110 11111111"},
      {"HIGH 256", "00000 111 0000000100000000"},
      {"PAUSE 1000", "01111 111 0000 0011 1110 1000"},
      {"HIGH B0", "00000 0 100010"},
      {"LOW W6", "00001 0 111110"},
      {"INPUT PIN3 : OUTPUT 2 : TOGGLE N2400 : REVERSE DIR0",
       "00010 0 000011  00011 101 0010  00100 101 0100  00101 0 001000"},
      {"RETURN : END", "11011 11111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(program(c.source), packed(c.bits));
  }
}

TEST_F(ImageFixture, EepromPlacesDataFromTheTop) {
  const CompileResult& r =
      compile("EEPROM (1, 2)\nEEPROM 10, (\"AB\")\nEEPROM ($12C)\nEEPROM 300, (1)");
  EXPECT_EQ(r.image[255], 1);
  EXPECT_EQ(r.image[254], 2);
  EXPECT_EQ(r.image[255 - 10], 65);
  EXPECT_EQ(r.image[255 - 11], 66);
  EXPECT_EQ(r.image[255 - 12], 44);  // after the located data; 300 keeps its low byte
  // The location is cut to its low byte as well: 300 - 256 = 44.
  EXPECT_EQ(r.image[255 - 44], 1);
  // The directive writes no program bits.
  EXPECT_EQ(r.program_bits, 24);
}

TEST_F(ImageFixture, DataAtALocationWrittenTwiceKeepsTheLastValue) {
  // Data without a location goes on after the last byte written, here location 7, which is image
  // byte 255 - 7 = 248.
  const CompileResult& r = compile("EEPROM 5, (9)\nEEPROM 5, (7, 8)\nEEPROM (6)");
  EXPECT_EQ(r.image[250], 7);
  EXPECT_EQ(r.image[249], 8);
  EXPECT_EQ(r.image[248], 6);
}

TEST_F(ImageFixture, DataLimit) {
  // A lone END: program_bits 24, data limit 252.
  EXPECT_EQ(compile("EEPROM 251, (1)").image[4], 1);
  CompileError e = error("EEPROM 251, (1, 2)");
  EXPECT_EQ(e.message, "EEPROM location already contains program");
  EXPECT_EQ(e.width, 48);
  // The first value fits at 251; the error points at the value that reaches 252, not at the
  // directive.
  EXPECT_EQ(selected(e), "2");
  EXPECT_EQ(error("EEPROM 255, (1)").message, "EEPROM location already contains program");
}

TEST_F(ImageFixture, ProgramFillingTheImageLeavesNoDataLocation) {
  // 19 header bits, 223 x 9 + 12 + 5 instruction bits and the END: 2048.
  std::string fits;
  for (int i = 0; i < 223; ++i) fits += "HIGH 0\n";
  fits += "HIGH 5\nRETURN\n";
  const CompileResult& r = compile(fits);
  EXPECT_EQ(r.program_bits, 2048);
  // 255 - 2048 / 8 is -1, which the byte holds as 255. Read as a data limit it would leave room
  // for data, yet the next check expects even location 0 to be refused.
  EXPECT_EQ(r.image[0], 255);
  EXPECT_EQ(error(fits + "EEPROM (0)").message, "EEPROM location already contains program");
  CompileError full = error(fits + "RETURN");
  EXPECT_EQ(full.message, "EEPROM full");
  EXPECT_EQ(full.width, 19);
}

TEST_F(ImageFixture, EepromErrors) {
  struct Case {
    const char* source;
    const char* message;
    const char* selected;
  } cases[] = {
      {"EEPROM", "Expected a constant", ""},
      {"EEPROM B0, (1)", "Expected a constant", "B0"},
      {"EEPROM x, (1)", "Unknown symbol", "x"},
      {"EEPROM (B0)", "Expected a constant", "B0"},
      {"EEPROM (1, nowhere)", "Unknown symbol", "nowhere"},
      {"EEPROM 1 (1)", "Expected ','", "("},
      {"EEPROM 1, 1", "Expected '('", "1"},
      {"EEPROM (1 2)", "Expected ',' or ')'", "2"},
      {"EEPROM (1, 2) 3", "Expected end-of-line or ':'", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    CompileError e = error(c.source);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(selected(e), c.selected);
  }
}

}  // namespace
}  // namespace brimo
