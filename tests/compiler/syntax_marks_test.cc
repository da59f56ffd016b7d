// Assist mode's syntax roles: each position of a source as the compiler
// reads it, after a compile of the same text.
#include "compiler/syntax_marks.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/compiler_fixture.hh"

namespace brimo {
namespace {

using testing::CompilerFixture;

// One letter a role: . plain, k keyword, v variable, c constant, l label,
// s SYMBOL name, q string, r comment (remark).
char letter(SyntaxRole role) {
  switch (role) {
    case SyntaxRole::Plain:
      return '.';
    case SyntaxRole::Keyword:
      return 'k';
    case SyntaxRole::Variable:
      return 'v';
    case SyntaxRole::Constant:
      return 'c';
    case SyntaxRole::Label:
      return 'l';
    case SyntaxRole::SymbolName:
      return 's';
    case SyntaxRole::String:
      return 'q';
    case SyntaxRole::Comment:
      return 'r';
    case SyntaxRole::Error:
      return 'E';
    case SyntaxRole::Warning:
      return 'W';
  }
  return '?';
}

struct SyntaxMarksFixture : CompilerFixture {
  // The roles of the whole source, a letter per character; each line end is
  // "\n" when it is plain (and the letter otherwise), as is the text's end.
  std::string roles_of(std::string_view source) {
    try {
      compile(source);
    } catch (const CompileError&) {
      // What the compile defined before its error is what the marks know.
    }
    std::vector<SyntaxRole> roles(65536, SyntaxRole::Error);
    TextPosition line;
    bool in_string = false;
    for (;;) {
      const LineMarks m = mark_line(*compiler, *text, cases, line, in_string, roles.data());
      if (m.last) break;
      line = m.next_line;
      in_string = m.in_string;
    }
    std::string out;
    for (uint32_t p = 0; p <= text->text_length(); ++p) {
      const bool line_end = p == text->text_length() || text->char_at(uint16_t(p)) == kSeparator;
      out += line_end && roles[p] == SyntaxRole::Plain ? '\n' : letter(roles[p]);
    }
    return out;
  }
};

struct MarksCase {
  const char* source;
  const char* roles;  // as roles_of writes them, the final "\n" left out
};

// clang-format off
const MarksCase kMarksCases[] = {
    // Instruction and clause words, variables and pins, numbers.
    {"HIGH 1 : low pin2",
     "kkkk.c...kkk.vvvv"},
    {"FOR B0 = 1 TO 10 STEP 2\nNEXT",
     "kkk.vv...c.kk.cc.kkkk.c\nkkkk"},
    {"IF W1 >= $10 AND B2 <> %101 THEN done\ndone: END",
     "kk.vv....ccc.kkk.vv....cccc.kkkk.llll\nllll..kkk"},
    // A label used before its definition, and defined after a colon.
    {"GOTO loop\nHIGH 0 : loop: LOW 0",
     "kkkk.llll\nkkkk.c...llll..kkk.c"},
    // A SYMBOL alias of a variable and of a constant, where defined and used;
    // a named constant is a constant.
    {"SYMBOL led = 3\nSYMBOL count = B2\ncount = count + led\nSEROUT led, N2400, (count)",
     "kkkkkk.sss...c\nkkkkkk.sssss...vv\nsssss...sssss...sss\nkkkkkk.sss..ccccc...sssss."},
    // ' comments anywhere; REM only where a statement starts.
    {"HIGH 1 ' on, \"really\"\nREM off : LOW 1\nLOW 1 : REM x\nHIGH 1 REM x",
     "kkkk.c.rrrrrrrrrrrrrr\nrrrrrrrrrrrrrrr\nkkk.c...rrrrr\nkkkk.c.kkk.."},
    // A string is a comma-joined list of its characters: the quotes and
    // every character, blanks and apostrophes included, are the string.
    {"SEROUT 0, T2400, (\"Hi 'x\", 13)",
     "kkkkkk.c..ccccc...qqqqqqq..cc."},
    // An odd quote opens a string to the next quote, across line ends.
    {"DEBUG \"abc\nHIGH 1\nx\" : LOW 1",
     "kkkkk.qqqq\nqqqqqq\nqq...kkk.c"},
    // DEBUG reads $ and % as its formats; elsewhere they begin numbers.
    {"DEBUG $B0, %W1, @B2, #B3, CR, CLS : B0 = $B0",
     "kkkkk..vv...vv...vv...vv..kk..kkk...vv...ccc"},
    // What the lexer refuses, and names the compile does not know.
    {"HIGH 1. nothere",
     "kkkk.c........."},
};
// clang-format on

TEST_F(SyntaxMarksFixture, EachPositionAsTheCompilerReadsIt) {
  for (const MarksCase& c : kMarksCases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(roles_of(c.source), std::string(c.roles) + "\n");
  }
}

// A compile that stops at an error in its first pass knows only the names
// above the error; below it a new name at a statement's start is a label
// all the same, and the lexer still reads every line.
TEST_F(SyntaxMarksFixture, AfterAFirstPassErrorTheNamesAboveItAreKnown) {
  EXPECT_EQ(roles_of("SYMBOL a = 1\nGOTO b\nHIGH 1 LOW 2\nb: HIGH a\nGOTO b"),
            "kkkkkk.s...c\nkkkk..\nkkkk.c.kkk.c\nl..kkkk.s\nkkkk..\n");
}

TEST_F(SyntaxMarksFixture, OverlongNamesAndLongLinesAreOneToken) {
  const std::string name(40, 'a');
  EXPECT_EQ(roles_of("HIGH " + name + " 1"), "kkkk." + std::string(40, '.') + ".c\n");
  // One line that fills the text: a name far too long to be one.
  const std::string line(65534, 'b');
  EXPECT_EQ(roles_of(line), std::string(65534, '.') + "\n");
}

}  // namespace
}  // namespace brimo
