// The statement loop, the two passes and the error messages.
#include <gtest/gtest.h>

#include "fixtures/compiler_fixture.hh"

namespace brimo {
namespace {

using testing::ErrorCase;
using DriverFixture = testing::CompilerFixture;

TEST_F(DriverFixture, StatementSeparators) {
  const std::string one_line = program("HIGH 1 : LOW 2");
  EXPECT_EQ(one_line, program("HIGH 1\nLOW 2"));
  EXPECT_EQ(one_line, program("\n\n  HIGH 1 ::\n\n: LOW 2 :\n"));
  EXPECT_EQ(one_line, program("HIGH 1 ' first\nLOW 2 'second"));
  EXPECT_EQ(one_line, program("REM start\nHIGH 1 : REM x : LOW 3\nLOW 2"));
  EXPECT_EQ(one_line, program("high 1:low 2"));
}

const ErrorCase kDriverErrors[] = {
    {"HIGH 1 LOW 2", "Expected end-of-line or ':'", "LOW"},
    {"HIGH 1 REM x", "Expected end-of-line or ':'", "REM"},
    {"5", "Expected a directive, address symbol, or instruction", "5"},
    {"HIGH 1\n(", "Expected a directive, address symbol, or instruction", "("},
    {"THEN", "Expected a directive, address symbol, or instruction", "THEN"},
    {"HIGH xyz", "Unknown symbol", "xyz"},
    {"HIGH (", "Expected a constant or variable", "("},
    {"PAUSE\nHIGH 1", "Expected a constant or variable", "\n"},
    {"HIGH 1 ; 2", "Unrecognized character", ";"},
    // A second-pass error above a first-pass one: the first pass reports first.
    {"EEPROM 252, (1)\nHIGH 1 LOW 2", "Expected end-of-line or ':'", "LOW"},
    {"GOTO nowhere\nHIGH xyz", "Unknown symbol", "xyz"},
    // The lexer's errors inside DEBUG belong to the first pass.
    {"DEBUG 5\nDEBUG ;", "Unrecognized character", ";"},
};

TEST_F(DriverFixture, Errors) {
  expect_errors(kDriverErrors);
}

TEST_F(DriverFixture, ErrorAtTheEndOfTheTextSpansItsEnd) {
  CompileError e = error("HIGH");
  EXPECT_EQ(e.message, "Expected a constant or variable");
  EXPECT_EQ(e.token_start.value(), 4);
  EXPECT_EQ(e.token_end.value(), 4);
}

TEST_F(DriverFixture, ASecondCompileStartsAfresh) {
  EXPECT_EQ(error("SYMBOL a = 1\nHIGH a b").message, "Expected end-of-line or ':'");
  // The alias of the failed compile is gone; the image is rebuilt from zero.
  EXPECT_EQ(error("HIGH a").message, "Unknown symbol");
  EXPECT_EQ(compile("HIGH 1").image[3], 0x9F);
  EXPECT_EQ(compile("").image[3], 0);
}

TEST(CompileMessages, TextsAndBoxWidths) {
  const std::pair<const char*, int> expected[] = {
      {"Expected a directive, address symbol, or instruction", 60},
      {"Expected end-of-line or ':'", 35},
      {"Symbol already defined", 30},
      {"Unrecognized character", 30},
      {"Symbol cannot exceed 32 characters", 42},
      {"Symbol table full", 25},
      {"Symbol name invalid or already defined", 46},
      {"Expected '=' after symbol name", 38},
      {"Expected ':' after address symbol", 41},
      {"EEPROM full", 19},
      {"EEPROM location already contains program", 48},
      {"Expected a constant", 27},
      {"Expected a constant or variable", 39},
      {"Expected a variable", 27},
      {"Unknown symbol", 22},
      {"Expected an address symbol", 34},
      {"Expected ','", 20},
      {"Expected '('", 20},
      {"Expected ',' or ')'", 27},
      {"Expected ',', end-of-line, or ':'", 41},
      {"Expected '(', '#' or a variable", 39},
      {"Expected '=' after variable", 35},
      {"Expected 'TO'", 21},
      {"Limit of 8 nested FOR-NEXT loops was exceeded", 53},
      {"'NEXT' must be preceeded by 'FOR'", 41},
      {"Incorrect variable after 'NEXT'", 39},
      {"Limit of 16 GOSUBs was exceeded", 39},
      {"DEBUG buffer full", 25},
      {"Expected a variable, text, or DEBUG command", 51},
      {"Illegal text character", 30},
      {"Expected an operator", 28},
      {"Expected an operator, end-of-line, or ':'", 49},
      {"Expected 'AND', 'OR', or 'THEN'", 39},
  };
  ASSERT_EQ(std::size(expected), size_t(kCompileMessageCount));
  for (int i = 0; i < kCompileMessageCount; ++i) {
    EXPECT_EQ(message_text(CompileMessage(i)), expected[i].first);
    EXPECT_EQ(box_width(CompileMessage(i)), expected[i].second) << expected[i].first;
  }
}

}  // namespace
}  // namespace brimo
