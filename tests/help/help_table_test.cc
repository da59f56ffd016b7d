// The help table against the compiler's vocabulary: every word a user can
// ask about has its help, no help names a word the compiler does not know,
// and the operands offered to fill in make statements that compile.
#include "help/help_table.hh"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "codepage/cp437.hh"
#include "compiler/compile_program.hh"
#include "compiler/keyword_table.hh"

namespace brimo {
namespace {

bool is_word(const KeywordEntry& k) {
  return k.name[0] >= 'A' && k.name[0] <= 'Z';
}

TEST(HelpTable, EveryWordOfTheCompilerHasHelpAndNoHelpNamesAnotherWord) {
  std::map<std::string, TokenType> words;
  for (const KeywordEntry& k : kKeywordTable)
    if (is_word(k)) words[k.name] = k.type;

  std::set<std::string> helped;
  for (const help::HelpEntry& e : help::help_entries()) {
    SCOPED_TRACE(std::string(e.word));
    EXPECT_TRUE(helped.insert(std::string(e.word)).second) << "twice in the table";
    const auto it = words.find(std::string(e.word));
    ASSERT_NE(it, words.end()) << "the compiler knows no such word";
    // The kinds agree with the compiler's token types.
    EXPECT_EQ(e.kind == help::WordKind::Instruction, it->second == TokenType::Instruction);
    EXPECT_EQ(e.kind == help::WordKind::Constant, it->second == TokenType::Constant);
    EXPECT_NE(it->second, TokenType::Variable) << "variables are described from their codes";
    EXPECT_FALSE(e.summary.empty());
    // brimo's F1 box shows them in code page 437: every character is there.
    std::string shown;
    EXPECT_TRUE(codepage::cp437_from_utf8(e.syntax, shown)) << e.syntax;
    EXPECT_TRUE(codepage::cp437_from_utf8(e.summary, shown)) << e.summary;
    // The syntax names the word (LET as the optional word it is).
    if (e.kind == help::WordKind::Instruction || e.kind == help::WordKind::Directive) {
      const std::string first = std::string(e.syntax.substr(0, e.syntax.find(' ')));
      std::string optional = "[";
      optional.append(e.word).append("]");
      EXPECT_TRUE(first == e.word || first == optional) << e.syntax;
    } else {
      EXPECT_NE(e.syntax.find(e.word), std::string_view::npos) << e.syntax;
    }
  }
  for (const auto& [word, type] : words) {
    SCOPED_TRACE(word);
    if (type == TokenType::Variable) {
      const std::optional<help::WordHelp> h = help::word_help(word);
      ASSERT_TRUE(h);
      EXPECT_EQ(h->kind, help::WordKind::Variable);
    } else {
      EXPECT_TRUE(helped.count(word)) << "no help";
    }
  }
  EXPECT_FALSE(help::word_help("HIGHER"));
  EXPECT_FALSE(help::word_help("B14"));
}

// What the help says a variable is, worked out from its code.
TEST(HelpTable, VariablesSayWhatTheyAreAndWhereTheyLive) {
  const struct {
    const char* name;
    const char* summary;
  } cases[] = {
      {"PORT", "Word variable: PINS (low byte) and DIRS (high byte)."},
      {"W1", "Word variable: B2 (low byte) and B3 (high byte)."},
      {"PINS", "Byte variable: the levels of pins 0 to 7, PIN0 to PIN7."},
      {"B0", "Byte variable: the low byte of W0, BIT0 to BIT7."},
      {"B1", "Byte variable: the high byte of W0, BIT8 to BIT15."},
      {"B13", "Byte variable: the high byte of W6."},
      {"PIN3", "Bit variable: the level of pin 3, bit 3 of PINS."},
      {"DIR7", "Bit variable: the direction of pin 7 (1 output), bit 7 of DIRS."},
      {"BIT9", "Bit variable: bit 1 of B1."},
  };
  for (const auto& c : cases) {
    const std::optional<help::WordHelp> h = help::word_help(c.name);
    ASSERT_TRUE(h) << c.name;
    EXPECT_EQ(h->syntax, c.name);
    EXPECT_EQ(h->summary, c.summary);
  }
}

// A value for each operand the table names, so that the statement it makes
// is one the compiler takes.
std::string sample(std::string_view operand) {
  static const std::map<std::string, std::string, std::less<>> kSamples = {
      {"var", "B0"},   {"label", "here"}, {"mode", "N2400"}, {"comment", "a remark"},
      {"name", "led"}, {"item", "B0"},    {"list", "1, 2"},
  };
  const auto it = kSamples.find(operand);
  return it == kSamples.end() ? "1" : it->second;
}

TEST(HelpTable, OperandsToFillInMakeStatementsThatCompile) {
  const CaseTables cases = case_tables_for(437);
  auto compiler = std::make_unique<Compiler>();
  for (const help::HelpEntry& e : help::help_entries()) {
    if (e.kind != help::WordKind::Instruction && e.kind != help::WordKind::Directive) continue;
    std::string statement(e.word);
    for (size_t i = 0; i < e.operands.size(); ++i) {
      if (e.operands[i] == '{') {
        const size_t close = e.operands.find('}', i);
        ASSERT_NE(close, std::string_view::npos) << e.operands;
        statement += sample(e.operands.substr(i + 1, close - i - 1));
        i = close;
      } else {
        statement += e.operands[i];
      }
    }
    SCOPED_TRACE(statement);
    // A label to jump to, the NEXT a FOR needs and the FOR a NEXT needs.
    std::string source = std::string("here:") + '\0';
    if (e.word == "NEXT") source += std::string("FOR B0 = 1 TO 2") + '\0';
    source += statement;
    if (e.word == "FOR") source += std::string(1, '\0') + "NEXT";
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(source.data()),
                                         source.size());
    try {
      compile_program(TextView(bytes, {}), cases, *compiler);
    } catch (const CompileError& error) {
      ADD_FAILURE() << error.message;
    }
  }
}

}  // namespace
}  // namespace brimo
