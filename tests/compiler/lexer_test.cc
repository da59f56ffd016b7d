// The lexer: numbers, names, strings, comments and operators, with spans.
#include "compiler/lexer.hh"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/compiler_fixture.hh"

namespace brimo {
namespace {

using testing::CompilerFixture;
using T = TokenType;

struct Expected {
  T type;
  uint16_t value;
  uint16_t start;
  uint16_t end;
};

struct LexerFixture : CompilerFixture {
  void open(std::string_view source, bool debug_mode = false) {
    testing::load_text(*text, source);
    compiler->text = *text;
    compiler->cases = &cases;
    compiler->symbols.load_keywords();
    compiler->state = CompileState{};
    compiler->state.debug_mode = debug_mode;
  }
  // Every token up to the EndOfLine that meets the end of the text.
  std::vector<Token> tokens() {
    std::vector<Token> out;
    for (;;) {
      Token t = next_token(*compiler);
      if (t.is(T::EndOfLine) && compiler->state.end_of_text) return out;
      out.push_back(t);
    }
  }
};

struct LexerCase {
  const char* source;
  std::vector<Expected> tokens;
  bool debug_mode = false;
};

const LexerCase kLexerCases[] = {
    {"12AB", {{T::Constant, 12, 0, 1}, {T::UndefinedName, 0, 2, 3}}},
    {"%102", {{T::Constant, 2, 0, 2}, {T::Constant, 2, 3, 3}}},
    {"$", {{T::Constant, 0, 0, 0}}},
    {"% ", {{T::Constant, 0, 0, 0}}},
    {"70000", {{T::Constant, 4464, 0, 4}}},
    {"$ff $FF $fFg",
     {{T::Constant, 255, 0, 2},
      {T::Constant, 255, 4, 6},
      {T::Constant, 255, 8, 10},
      {T::UndefinedName, 0, 11, 11}}},
    {"65535 65536", {{T::Constant, 65535, 0, 4}, {T::Constant, 0, 6, 10}}},
    {"%11111111111111111", {{T::Constant, 0xFFFF, 0, 17}}},
    // Strings: character constants with empty-span commas between them.
    {"\"AB\"", {{T::Constant, 65, 1, 1}, {T::Comma, 0, 2, 1}, {T::Constant, 66, 2, 2}}},
    {"\"\"", {}},
    {"\"A\"\"B\"", {{T::Constant, 65, 1, 1}, {T::Constant, 66, 4, 4}}},
    {"\"a' \t\"",
     {{T::Constant, 'a', 1, 1},
      {T::Comma, 0, 2, 1},
      {T::Constant, '\'', 2, 2},
      {T::Comma, 0, 3, 2},
      {T::Constant, ' ', 3, 3},
      {T::Comma, 0, 4, 3},
      {T::Constant, '\t', 4, 4}}},
    // A string left open goes on, blanks and all, on the next line.
    {"\"A\n B\"",
     {{T::Constant, 65, 1, 1},
      {T::Comma, 0, 2, 1},
      {T::EndOfLine, 0, 2, 2},
      {T::Constant, ' ', 3, 3},
      {T::Comma, 0, 4, 3},
      {T::Constant, 'B', 4, 4}}},
    // Operators, looked up as two marks (blanks between them skipped), then one.
    {"B0=-5", {{T::Variable, 34, 0, 1}, {T::EqualMinus, 0, 2, 3}, {T::Constant, 5, 4, 4}}},
    {"B0 = B1 - 5",
     {{T::Variable, 34, 0, 1},
      {T::Equal, 0, 3, 3},
      {T::Variable, 35, 5, 6},
      {T::Minus, 0, 8, 8},
      {T::Constant, 5, 10, 10}}},
    {"< = <5 >< =< => >= <>",
     {{T::LessEqual, 0, 0, 2},
      {T::Less, 0, 4, 4},
      {T::Constant, 5, 5, 5},
      {T::NotEqual, 0, 7, 8},
      {T::LessEqual, 0, 10, 11},
      {T::GreaterEqual, 0, 13, 14},
      {T::GreaterEqual, 0, 16, 17},
      {T::NotEqual, 0, 19, 20}}},
    {"** // &/ |/ ^/ & | ^ # ( ) , : * /",
     {{T::StarStar, 0, 0, 1},
      {T::SlashSlash, 0, 3, 4},
      {T::AndSlash, 0, 6, 7},
      {T::OrSlash, 0, 9, 10},
      {T::XorSlash, 0, 12, 13},
      {T::Ampersand, 0, 15, 15},
      {T::Bar, 0, 17, 17},
      {T::Caret, 0, 19, 19},
      {T::Hash, 0, 21, 21},
      {T::LeftParen, 0, 23, 23},
      {T::RightParen, 0, 25, 25},
      {T::Comma, 0, 27, 27},
      {T::Colon, 0, 29, 29},
      {T::Star, 0, 31, 31},
      {T::Slash, 0, 33, 33}}},
    {"+\n=", {{T::Plus, 0, 0, 0}, {T::EndOfLine, 0, 1, 1}, {T::Equal, 0, 2, 2}}},
    // Comments end the line; an apostrophe in a string does not.
    {"x 'HIGH \"\nLOW",
     {{T::UndefinedName, 0, 0, 0}, {T::EndOfLine, 0, 2, 2}, {T::Instruction, 1, 10, 12}}},
    // Names: upper-cased, whole-word matches only.
    {"pin0 Pin0 PIN0 HIGHER high",
     {{T::Variable, 0, 0, 3},
      {T::Variable, 0, 5, 8},
      {T::Variable, 0, 10, 13},
      {T::UndefinedName, 0, 15, 20},
      {T::Instruction, 0, 22, 25}}},
    {"W7 B14 PIN8 BIT16 W6 B13 BIT15",
     {{T::UndefinedName, 0, 0, 1},
      {T::UndefinedName, 0, 3, 5},
      {T::UndefinedName, 0, 7, 10},
      {T::UndefinedName, 0, 12, 16},
      {T::Variable, 62, 18, 19},
      {T::Variable, 47, 21, 23},
      {T::Variable, 31, 25, 29}}},
    {"N300 ON2400 t600 cls CR rem SYMBOL eeprom",
     {{T::Constant, 7, 0, 3},
      {T::Constant, 12, 5, 10},
      {T::Constant, 2, 12, 15},
      {T::DebugCommand, 1, 17, 19},
      {T::DebugCommand, 2, 21, 22},
      {T::Rem, 0, 24, 26},
      {T::SymbolDirective, 0, 28, 33},
      {T::EepromDirective, 0, 35, 40}}},
    // Accented letters of the code page are letters: 0x82 is the capital 0x90.
    {"a\x82_1", {{T::UndefinedName, 0, 0, 3}}},
    // $ and % are DEBUG prefixes only inside DEBUG; @ always is one.
    {"$B0 %B0 @B0",
     {{T::Constant, 176, 0, 2},
      {T::Constant, 0, 4, 4},
      {T::Variable, 34, 5, 6},
      {T::DebugFormat, 3, 8, 8},
      {T::Variable, 34, 9, 10}}},
    {"$B0 %B0 @B0",
     {{T::DebugFormat, 0x2401, 0, 0},
      {T::Variable, 34, 1, 2},
      {T::DebugFormat, 0x2502, 4, 4},
      {T::Variable, 34, 5, 6},
      {T::DebugFormat, 3, 8, 8},
      {T::Variable, 34, 9, 10}},
     true},
};

TEST_F(LexerFixture, TokensAndSpans) {
  for (const LexerCase& c : kLexerCases) {
    SCOPED_TRACE(c.source);
    open(c.source, c.debug_mode);
    std::vector<Token> got = tokens();
    ASSERT_EQ(got.size(), c.tokens.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].type, c.tokens[i].type);
      if (got[i].type != T::UndefinedName) {
        EXPECT_EQ(got[i].value, c.tokens[i].value);
      }
      EXPECT_EQ(got[i].start.value(), c.tokens[i].start);
      EXPECT_EQ(got[i].end.value(), c.tokens[i].end);
    }
  }
}

TEST_F(LexerFixture, NameBufferHoldsTheUpperCasedName) {
  open("count_1 <>");
  next_token(*compiler);
  EXPECT_STREQ(reinterpret_cast<const char*>(compiler->state.name.data()), "COUNT_1");
  next_token(*compiler);
  EXPECT_STREQ(reinterpret_cast<const char*>(compiler->state.name.data()), "<>");
}

TEST_F(LexerFixture, PeekLeavesThePositionButTakesTheSpan) {
  open("HIGH \"A\" x");
  next_token(*compiler);
  Token peeked = peek_token(*compiler);
  EXPECT_EQ(compiler->state.token_start.value(), 6);
  EXPECT_FALSE(compiler->state.in_string);
  EXPECT_FALSE(compiler->state.after_string_char);
  Token read = next_token(*compiler);
  EXPECT_EQ(peeked.type, read.type);
  EXPECT_EQ(peeked.value, 'A');
  EXPECT_EQ(read.start.value(), peeked.start.value());
  EXPECT_TRUE(compiler->state.after_string_char);
}

TEST_F(LexerFixture, NamesOfThirtyTwoCharactersAndNoMore) {
  const std::string name32(32, 'Q');
  open(name32);
  EXPECT_EQ(next_token(*compiler).type, T::UndefinedName);
  EXPECT_EQ(compiler->state.name_length, 32);
  EXPECT_EQ(compiler->state.token_end.value(), 31);

  open(" " + name32 + "Q");
  try {
    tokens();
    FAIL();
  } catch (const CompileError& e) {
    EXPECT_EQ(e.message, "Symbol cannot exceed 32 characters");
    EXPECT_EQ(e.width, 42);
    EXPECT_EQ(e.token_start.value(), 1);
    EXPECT_EQ(e.token_end.value(), 32);
  }
}

TEST_F(LexerFixture, UnrecognizedCharacters) {
  for (const char* source : {"B0 . 1", "B0 ; 1", "B0 ! 1", "B0 ?= 1", "B0 \x7F"}) {
    SCOPED_TRACE(source);
    open(source);
    try {
      tokens();
      FAIL();
    } catch (const CompileError& e) {
      EXPECT_EQ(e.message, "Unrecognized character");
      EXPECT_EQ(e.width, 30);
      EXPECT_EQ(e.token_start.value(), 3);
      EXPECT_EQ(e.token_end.value(), 3);
    }
  }
  // Inside a string or a comment they are characters like any other.
  open("\"!\" ' . ;\n:");
  std::vector<Token> got = tokens();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].value, '!');
  EXPECT_EQ(got[1].type, T::EndOfLine);
  EXPECT_EQ(got[2].type, T::Colon);
}

}  // namespace
}  // namespace brimo
