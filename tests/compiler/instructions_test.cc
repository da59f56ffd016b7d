// Every instruction's fields, in the order written, and the errors raised
// where they are read.
#include <gtest/gtest.h>

#include <bitset>
#include <string>

#include "fixtures/compiler_fixture.hh"

namespace brimo {
namespace {

using testing::ErrorCase;
using testing::image_bits;
using testing::packed;
using InstructionFixture = testing::CompilerFixture;

struct BitsCase {
  const char* source;
  const char* bits;  // from bit 19 up to the final END, blanks ignored
};

const BitsCase kInstructionBits[] = {
    {"PWM 1, 2, 3", "00110 1001 1010010 1010011"},
    {"POT 1, 2, B0", "00111 1001 1010010 100010"},
    {"PULSOUT 1, 300", "01000 1001 111 0000000100101100"},
    {"PULSIN 1, 0, W0", "01001 1001 1000 110010"},
    {"READ 1, B0", "01011 00000101101 1001 100010"},
    {"WRITE 1, B0", "01100 00000101110 1001 0100010"},
    {"LOOKDOWN B0, (1, 2), B1", "01101 0100010 100011 1001 1 1010010 0"},
    {"LOOKUP B0, (\"AB\"), B1", "10110 0100010 100011 110 01000001 1 110 01000010 0"},
    {"RANDOM W0", "10000 110010"},
    {"x: BUTTON 0, 1, 255, 10, B2, 1, x",
     "10001 1000 1001 110 11111111 101 1010 100100 1001 00000010011"},
    {"SEROUT 0, N2400, (#B0, \"A\", 10)",
     "10011 1000 1010100  0100010 1  1  110 01000001 0  1  1011010 0  0"},
    {"NAP 3", "11100 00000101010 101 0011"},
    {"SLEEP 60", "11101 00000101110 110 00111100"},
    {"x: GOTO x", "11001 00000010011"},
    {"RETURN : END", "11011 11111"},
    // Labels used before they are defined.
    {"GOTO later\nlater: HIGH 1", "11001 00000100011 00000 1001"},
    {"BRANCH B0, (b, a)\na: RETURN\nb: END",
     "11010 0100010 00000111100 1 00000110111 0 11011 11111"},
    // FOR and NEXT: the NEXT holds step, variable, direction, bounds, loop address.
    {"FOR B0 = 1 TO 10\nNEXT", "01010 1001 100010  10111 1001 100010 1 1011010 1001 00000100010"},
    {"FOR B0 = 1 TO 10 STEP 3\nNEXT B0",
     "01010 1001 100010  10111 1010011 100010 1 1011010 1001 00000100010"},
    {"FOR B0 = 1 TO 10 STEP - 2\nNEXT B0",
     "01010 1001 100010  10111 1010010 100010 0 1001 1011010 00000100010"},
    {"FOR W1 = W2 TO B3 STEP B4\nNEXT",
     "01010 0110110 110100  10111 0100110 110100 1 0100101 0110110 00000100101"},
    // Nested loops pair innermost first.
    {"FOR B0 = 0 TO 1\nFOR B1 = 0 TO 1\nNEXT\nNEXT",
     "01010 1000 100010  01010 1000 100011"
     "  10111 1001 100011 1 1001 1000 00000110001"
     "  10111 1001 100010 1 1001 1000 00000100010"},
    // SOUND writes each pair second value first.
    {"SOUND 1, (100, 10, 50, 20)", "10010 1001  1011010 11001100100 1  11000010100 11000110010 0"},
    // SERIN, plain and qualifier forms.
    {"SERIN 0, N2400, B0, #B1", "10100 1000 1010100 0  0 100010  1  1 100011  0"},
    {"SERIN 0, N2400, #B0", "10100 1000 1010100 0  1 100010  0"},
    {"SERIN 0, N2400, (\"A\")", "10100 1000 1010100 1 11001000001 00000111010 0 0"},
    {"SERIN 0, N2400, (\"AB\"), #B0",
     "10100 1000 1010100 1 11001000001 00000111010 1 11001000010 0  1  1 100010  0"},
    // DEBUG: in the image only the address after its own field.
    {"DEBUG B0", "11110 00000100011"},
};

TEST_F(InstructionFixture, FieldsInTheOrderWritten) {
  for (const BitsCase& c : kInstructionBits) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(program(c.source), packed(c.bits));
  }
}

TEST_F(InstructionFixture, SixteenGosubsAndTheirTable) {
  std::string source;
  for (int i = 0; i < 16; ++i) source += "GOSUB sub\n";
  source += "sub: RETURN";
  const CompileResult& r = compile(source);
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    const int at = 19 + 20 * n;
    EXPECT_EQ(image_bits(r, at, 5), "01110");
    EXPECT_EQ(image_bits(r, at + 5, 4), std::bitset<4>(n).to_string());
    EXPECT_EQ(image_bits(r, at + 9, 11), std::bitset<11>(339).to_string());  // sub
    // Table entry n: the return address of GOSUB n.
    EXPECT_EQ(image_bits(r, 349 + 11 * n, 11), std::bitset<11>(at + 20).to_string());
  }
  EXPECT_EQ(image_bits(r, 8, 11), std::bitset<11>(349).to_string());
  EXPECT_EQ(r.program_bits, 349 + 176);
  EXPECT_EQ(r.image[0], 255 - 525 / 8);

  CompileError e = error("GOSUB sub\n" + source);
  EXPECT_EQ(e.message, "Limit of 16 GOSUBs was exceeded");
  EXPECT_EQ(e.width, 39);
  EXPECT_EQ(e.token_start.value(), 16 * 10);
  EXPECT_EQ(selected(e), "GOSUB");
}

TEST_F(InstructionFixture, GosubTableThatDoesNotFit) {
  // Sixteen GOSUBs, 169 HIGH 0 and a RETURN end at bit 1870: the table fits
  // in 176 bits. With 188 the instructions end at 2041 and the table does not.
  std::string source;
  for (int i = 0; i < 16; ++i) source += "GOSUB sub\n";
  std::string filler;
  for (int i = 0; i < 169; ++i) filler += "HIGH 0\n";
  EXPECT_EQ(compile(source + filler + "sub: RETURN").program_bits, 2046);
  for (int i = 169; i < 188; ++i) filler += "HIGH 0\n";
  CompileError e = error(source + filler + "sub: RETURN");
  EXPECT_EQ(e.message, "EEPROM full");
  EXPECT_EQ(e.token_start.value(), 6);  // the first GOSUB's label, in the second pass
}

const ErrorCase kInstructionErrors[] = {
    {"GOTO nowhere", "Unknown symbol", "nowhere"},
    {"GOTO B0", "Expected an address symbol", "B0"},
    {"GOSUB 5", "Expected an address symbol", "5"},
    {"BRANCH B0, (B1)", "Expected an address symbol", "B1"},
    {"BRANCH B0, (a, nowhere)\na:", "Unknown symbol", "nowhere"},
    {"PWM 1, 2", "Expected ','", ""},
    {"PWM 1 2, 3", "Expected ','", "2"},
    {"PULSOUT x, 1", "Unknown symbol", "x"},
    {"RANDOM 5", "Expected a variable", "5"},
    {"RANDOM led", "Unknown symbol", "led"},
    {"POT 1, 2, 3", "Expected a variable", "3"},
    {"LOOKUP B0 (1), B1", "Expected ','", "("},
    {"LOOKUP B0, 1, B1", "Expected '('", "1"},
    {"LOOKUP B0, (1 2), B1", "Expected ',' or ')'", "2"},
    {"LOOKDOWN B0, (1), 2", "Expected a variable", "2"},
    {"SOUND 1, (100, 10, 50)", "Expected ','", ")"},
    {"SOUND 1, (100 10)", "Expected ','", "10"},
    {"SEROUT 0, N2400, (#)", "Expected a constant or variable", ")"},
    {"SERIN 0, N2400, 5", "Expected '(', '#' or a variable", "5"},
    {"SERIN 0, N2400, x", "Unknown symbol", "x"},
    {"SERIN 0, N2400, B0 B1", "Expected ',', end-of-line, or ':'", "B1"},
    {"SERIN 0, N2400, (1 2)", "Expected ',' or ')'", "2"},
    {"SERIN 0, N2400, (1), 5", "Expected a variable", "5"},
    {"SERIN 0, N2400, #5", "Expected a variable", "5"},
    {"FOR 5 = 1 TO 2", "Expected a variable", "5"},
    {"FOR B0 5 TO 2", "Expected '=' after variable", "5"},
    {"FOR B0 = 1 10", "Expected 'TO'", "10"},
    {"FOR B0 = 1 TO x", "Unknown symbol", "x"},
    {"FOR B0 = 1 TO 5 STEP", "Expected a constant or variable", ""},
    {"FOR B0 = 1 TO 5 STEP - -1", "Expected a constant or variable", "-"},
    {"FOR B0 = 1 TO 5 TO 6", "Expected end-of-line or ':'", "TO"},
    {"NEXT", "'NEXT' must be preceeded by 'FOR'", "NEXT"},
    {"FOR B0 = 1 TO 2\nNEXT\nNEXT", "'NEXT' must be preceeded by 'FOR'", "NEXT"},
    {"FOR B0 = 1 TO 2\nNEXT B1", "Incorrect variable after 'NEXT'", "B1"},
    {"FOR B0 = 1 TO 2\nNEXT 5", "Expected end-of-line or ':'", "5"},
    {"FOR B0=0 TO 1:FOR B0=0 TO 1:FOR B0=0 TO 1:FOR B0=0 TO 1\n"
     "FOR B0=0 TO 1:FOR B0=0 TO 1:FOR B0=0 TO 1:FOR B0=0 TO 1\nFOR B0=0 TO 1",
     "Limit of 8 nested FOR-NEXT loops was exceeded", "FOR"},
    {"RETURN 1", "Expected end-of-line or ':'", "1"},
};

TEST_F(InstructionFixture, Errors) {
  expect_errors(kInstructionErrors);
}

TEST_F(InstructionFixture, OpenLoopsAtTheEndAreNotReported) {
  EXPECT_EQ(program("FOR B0 = 1 TO 2"), packed("01010 1001 100010"));
  // Eight open loops are allowed.
  std::string eight;
  for (int i = 0; i < 8; ++i) eight += "FOR B0 = 0 TO 1\n";
  compile(eight);
}

TEST_F(InstructionFixture, EepromDataNextToALongProgram) {
  // 100 HIGH 0 and the END: 924 bits, so 116 program bytes and a data limit of 139.
  std::string source;
  for (int i = 0; i < 100; ++i) source += "HIGH 0\n";
  const CompileResult& r = compile(source + "EEPROM 139, (7)");
  EXPECT_EQ(r.program_bits, 924);
  EXPECT_EQ(r.image[0], 140);
  EXPECT_EQ(r.image[255 - 139], 7);
  EXPECT_EQ(r.image[115], 0xF0);  // the END's last bits, untouched
  CompileError e = error(source + "EEPROM 139, (7, 8)");
  EXPECT_EQ(e.message, "EEPROM location already contains program");
  EXPECT_EQ(selected(e), "8");
  // The gosub_table counts as program.
  // GOSUB, RETURN, END and one entry: 60 bits, a data limit of 248.
  EXPECT_EQ(error("GOSUB s\ns: RETURN\nEEPROM 248, (1)").message,
            "EEPROM location already contains program");
  EXPECT_EQ(compile("GOSUB s\ns: RETURN\nEEPROM 247, (1)").image[8], 1);
}

}  // namespace
}  // namespace brimo
