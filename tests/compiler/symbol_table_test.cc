// The symbol table: the keywords, SYMBOL aliases and labels, and its store.
#include "compiler/symbol_table.hh"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/compiler_fixture.hh"

namespace brimo {
namespace {

using testing::CompilerFixture;
using testing::ErrorCase;

std::optional<SymbolValue> find(const SymbolTable& table, const char* name) {
  SymbolValue found;
  if (!table.find(reinterpret_cast<const uint8_t*>(name), uint8_t(std::strlen(name)), found))
    return std::nullopt;
  return found;
}

TEST(KeywordTable, HoldsEveryWordOnceInItsStore) {
  EXPECT_EQ(kKeywordTable.size(), 146u);
  std::set<std::string> names;
  for (const KeywordEntry& k : kKeywordTable) names.insert(k.name);
  EXPECT_EQ(names.size(), 146u);
  auto table = std::make_unique<SymbolTable>();
  table->load_keywords();
  EXPECT_EQ(table->used_bytes(), 1386);
  for (const KeywordEntry& k : kKeywordTable) {
    auto found = find(*table, k.name);
    ASSERT_TRUE(found) << k.name;
    EXPECT_EQ(found->type, k.type) << k.name;
    EXPECT_EQ(found->value, k.value) << k.name;
  }
  // Spot checks of the rules behind the codes.
  EXPECT_EQ(find(*table, "W6")->value, 62);
  EXPECT_EQ(find(*table, "DIRS")->value, 33);
  EXPECT_EQ(find(*table, "DIR7")->value, 15);
  EXPECT_EQ(find(*table, "OT300")->value, 11);
  EXPECT_EQ(find(*table, "SLEEP")->value, 29);
  EXPECT_FALSE(find(*table, "HIG"));
  EXPECT_FALSE(find(*table, "HIGHX"));
}

// The instruction words and the variables are listed from the instruction
// and variable tables; the order and the values are the vocabulary's own.
TEST(KeywordTable, ListsTheInstructionsAndVariablesInTheirOrder) {
  const char* const kWords[] = {
      "HIGH",    "LOW",    "INPUT",  "OUTPUT", "TOGGLE", "REVERSE",  "PWM",    "POT",
      "PULSOUT", "PULSIN", "FOR",    "READ",   "WRITE",  "LOOKDOWN", "GOSUB",  "PAUSE",
      "RANDOM",  "BUTTON", "SOUND",  "SEROUT", "SERIN",  "LET",      "LOOKUP", "NEXT",
      "IF",      "GOTO",   "BRANCH", "RETURN", "NAP",    "SLEEP",    "DEBUG",  "END"};
  for (int i = 0; i < 32; ++i) {
    EXPECT_STREQ(kKeywordTable[size_t(i)].name, kWords[i]);
    EXPECT_EQ(kKeywordTable[size_t(i)].type, TokenType::Instruction) << kWords[i];
    EXPECT_EQ(kKeywordTable[size_t(i)].value, i) << kWords[i];
  }
  EXPECT_STREQ(kKeywordTable[32].name, "REM");
  // The variables follow the 37 words and marks after the instructions.
  std::vector<std::pair<std::string, int>> variables = {{"PORT", 48}};
  auto numbered = [&](const char* prefix, int count, int first_code, int step) {
    for (int n = 0; n < count; ++n) {
      std::string name = prefix;
      name += std::to_string(n);
      variables.emplace_back(name, first_code + step * n);
    }
  };
  numbered("W", 7, 50, 2);
  variables.emplace_back("PINS", 32);
  variables.emplace_back("DIRS", 33);
  numbered("B", 14, 34, 1);
  numbered("PIN", 8, 0, 1);
  numbered("DIR", 8, 8, 1);
  numbered("BIT", 16, 16, 1);
  size_t at = 32 + 37;
  for (const auto& [name, code] : variables) {
    const KeywordEntry& k = kKeywordTable[at++];
    EXPECT_EQ(k.name, name);
    EXPECT_EQ(k.type, TokenType::Variable) << name;
    EXPECT_EQ(k.value, code) << name;
  }
  EXPECT_STREQ(kKeywordTable[at].name, "T2400");
}

TEST(SymbolTable, ChainsKeepEveryNameWithTheSameSum) {
  auto table = std::make_unique<SymbolTable>();
  table->load_keywords();
  // AB, BA and "!a" share a chain (sum 131).
  ASSERT_TRUE(table->insert(reinterpret_cast<const uint8_t*>("AB"), 2, TokenType::Constant, 1));
  ASSERT_TRUE(table->insert(reinterpret_cast<const uint8_t*>("BA"), 2, TokenType::Variable, 2));
  EXPECT_EQ(find(*table, "AB")->value, 1);
  EXPECT_EQ(find(*table, "BA")->type, TokenType::Variable);
  EXPECT_FALSE(find(*table, "A"));
  EXPECT_EQ(table->used_bytes(), 1386 + 16);
}

using SymbolFixture = CompilerFixture;

TEST_F(SymbolFixture, AliasesCompileAsWhatTheyStandFor) {
  EXPECT_EQ(program("SYMBOL led = 5\nHIGH led"), program("HIGH 5"));
  EXPECT_EQ(program("symbol Led = 5\nHIGH LED"), program("HIGH 5"));
  EXPECT_EQ(program("SYMBOL x = B3\nSYMBOL y = x\nSYMBOL z = N300\nHIGH y : LOW z"),
            program("HIGH B3 : LOW 7"));
  EXPECT_EQ(program("loop: HIGH 1 : GOTO_: LOW 2"), program("HIGH 1 : LOW 2"));
}

const ErrorCase kSymbolErrors[] = {
    {"SYMBOL high = 1", "Symbol name invalid or already defined", "high"},
    {"SYMBOL 5 = B0", "Symbol name invalid or already defined", "5"},
    {"SYMBOL B0 = 5", "Symbol name invalid or already defined", "B0"},
    {"SYMBOL a = 1\nSYMBOL A = 2", "Symbol name invalid or already defined", "A"},
    {"SYMBOL a 1", "Expected '=' after symbol name", "1"},
    {"SYMBOL a = (", "Expected a constant or variable", "("},
    {"y: SYMBOL x = y", "Expected a constant or variable", "y"},
    {"SYMBOL x = y\ny:", "Unknown symbol", "y"},
    {"HIGH led\nSYMBOL led = 5", "Unknown symbol", "led"},
    {"SYMBOL a = 1 2", "Expected end-of-line or ':'", "2"},
    {"loop HIGH 1", "Expected ':' after address symbol", "HIGH"},
    {"loop: HIGH 1\nLOOP: LOW 1", "Symbol already defined", "LOOP"},
    {"SYMBOL count = 2\ncount:", "Expected a directive, address symbol, or instruction", "count"},
};

TEST_F(SymbolFixture, Errors) {
  expect_errors(kSymbolErrors);
}

TEST_F(SymbolFixture, FullWhenThirtyEightBytesAreNotFree) {
  // 2198 bytes are left for the program: 57 records of 38 bytes fit, leaving 32.
  std::string source;
  for (int i = 0; i < 58; ++i)
    source += "L" + std::string(29, 'x') + std::to_string(10 + i) + ":\n";
  CompileError e = error(source);
  EXPECT_EQ(e.message, "Symbol table full");
  EXPECT_EQ(e.width, 25);
  EXPECT_EQ(e.token_start.value(), 57 * 34);

  source.resize(57 * 34);
  compile(source);
  EXPECT_EQ(compiler->symbols.used_bytes(), 1386 + 57 * 38);
}

}  // namespace
}  // namespace brimo
