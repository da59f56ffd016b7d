// Assignments and IF conditions: operand and operator chains in source order.
#include <gtest/gtest.h>

#include "fixtures/compiler_fixture.hh"

namespace brimo {
namespace {

using testing::ErrorCase;
using testing::packed;
using ExpressionFixture = testing::CompilerFixture;

// Compiles short assignments and IF statements and checks either the exact instruction bits or the
// error they raise. Bits packs each row's written bits and compares them with the compiled
// program, while Errors hands its table to expect_errors. A chain is evaluated strictly from left
// to right with no precedence, and in the bits an operand comes before the code of its operator.
struct BitsCase {
  const char* source;
  // An operand is a 0 and a six-bit variable code, or a constant behind a prefix that gives its
  // width. 0100011 is variable 35 (B1), 1001 is the constant 1 and 1010101 is the constant 5.
  const char* bits;
};

// B0 = B1 + 5 gives B1 with code 0001, a 1 bit because another operand follows, then 5 with code
// 0011 and a closing 0. In B0 = B0 + 5 the destination is already the first operand, so only the 5
// is written. In an IF, two bits give the join (00 THEN, 10 AND, 11 OR) and three the comparison,
// so 10001 is < followed by AND.
const BitsCase kExpressionBits[] = {
    {"B0 = B1 + 5", "10101 0100011 100010 0001 1 1010101 0011 0"},
    {"B0 = B0 + 5", "10101 1010101 100010 0011 0"},
    {"LET B0 = B0 + 5", "10101 1010101 100010 0011 0"},
    {"W1 = -5", "10101 1010101 110100 0000 0"},
    {"W1 =- 5", "10101 1010101 110100 0000 0"},
    {"B0 = 5", "10101 1010101 100010 0001 0"},
    {"let b0 = 5", "10101 1010101 100010 0001 0"},
    {"B0 = N300", "10101 1010111 100010 0001 0"},
    {"B0 = B0 - 5", "10101 1010101 100010 0010 0"},
    {"B0 = 2 + 3 * 4", "10101 1010010 100010 0001 1 1010011 0011 1 1010100 0100 0"},
    // Every operator proper, codes 2 to 15 in turn.
    {"B0 = 1 - 1 + 1 * 1 ** 1 // 1 / 1 &/ 1 & 1 |/ 1 | 1 ^/ 1 ^ 1 MIN 1 MAX 1",
     "10101 1001 100010 0001"
     " 1 1001 0010 1 1001 0011 1 1001 0100 1 1001 0101 1 1001 0110 1 1001 0111 1 1001 1000"
     " 1 1001 1001 1 1001 1010 1 1001 1011 1 1001 1100 1 1001 1101 1 1001 1110 1 1001 1111 0"},
    // An alias of the destination counts as the destination.
    {"SYMBOL count = B2\ncount = B2 + 1", "10101 1001 100100 0011 0"},
    {"B0 = 1 : B1 = 2", "10101 1001 100010 0001 0  10101 1010010 100011 0001 0"},
    // IF: right side, left variable, the 5-bit join and comparison, the label.
    {"loop: IF B0 = 5 THEN loop", "11000 1010101 100010 00100 00000010011"},
    {"IF B0 < 5 AND B1 > 2 OR B2 = 0 THEN x\nx:",
     "11000 1010101 100010 10001  1010010 100011 11010  1000 100100 00100 00001010110"},
    {"x: IF B0 < 1 OR B0 > 1 THEN x", "11000 1001 100010 11001 1001 100010 00010 00000010011"},
    {"x: IF B0 <> W1 THEN x : IF B0 >< W1 THEN x",
     "11000 0110100 100010 00011 00000010011  11000 0110100 100010 00011 00000010011"},
    {"x: IF B0 <= 1 THEN x : IF B0 =< 1 THEN x",
     "11000 1001 100010 00101 00000010011  11000 1001 100010 00101 00000010011"},
    {"x: IF B0 >= 1 THEN x : IF B0 => 1 THEN x",
     "11000 1001 100010 00110 00000010011  11000 1001 100010 00110 00000010011"},
};

TEST_F(ExpressionFixture, Bits) {
  for (const BitsCase& c : kExpressionBits) {
    SCOPED_TRACE(c.source);
    // Label addresses count from the start of the image, header included, so a label on the first
    // statement is 19, or 00000010011.
    EXPECT_EQ(program(c.source), packed(c.bits));
  }
}

// The last column is the text the error selects, empty where the source stops too early. In IF B0
// = -1 it is "= -", because the lexer joins the two marks into one token that an IF does not
// accept.
const ErrorCase kExpressionErrors[] = {
    {"B0 = B0", "Expected an operator", ""},
    {"B0 = B0 = 5", "Expected an operator", "="},
    {"B0 = 5 = 6", "Expected an operator", "="},
    {"B0 = 5 =- 6", "Expected an operator", "=-"},
    {"B0 = 5 6", "Expected an operator, end-of-line, or ':'", "6"},
    {"B0 = 5 <> 6", "Expected an operator, end-of-line, or ':'", "<>"},
    {"B0 5", "Expected '=' after variable", "5"},
    {"B0 + 5", "Expected '=' after variable", "+"},
    {"B0 = x", "Unknown symbol", "x"},
    {"B0 = (", "Expected a constant or variable", "("},
    {"B0 = 1 + THEN", "Expected a constant or variable", "THEN"},
    {"LET 5 = 1", "Expected a variable", "5"},
    {"LET x = 1", "Unknown symbol", "x"},
    {"SYMBOL count = B2\ncount:", "Expected '=' after variable", ":"},
    {"IF 5 = B0 THEN x\nx:", "Expected a variable", "5"},
    {"IF B0 = -1 THEN x\nx:", "Expected an operator", "= -"},
    {"IF B0 + 1 THEN x\nx:", "Expected an operator", "+"},
    {"IF B0 = 5 GOTO x\nx:", "Expected 'AND', 'OR', or 'THEN'", "GOTO"},
    {"IF B0 = 5 AND 3 THEN x\nx:", "Expected a variable", "3"},
    {"x:\nIF B0 = x THEN x", "Expected a constant or variable", "x"},
    {"IF B0 = x THEN x\nx:", "Unknown symbol", "x"},
    {"IF B0 = 5 THEN B1", "Expected an address symbol", "B1"},
    {"IF B0 = 5 THEN nowhere", "Unknown symbol", "nowhere"},
    {"x: IF B0 = 5 THEN x x", "Expected end-of-line or ':'", "x"},
};

TEST_F(ExpressionFixture, Errors) {
  expect_errors(kExpressionErrors);
}

}  // namespace
}  // namespace brimo
