// The compile that says everything: each warning with its code and span,
// the hints beside the puzzling errors, texts with several errors (none of
// them one that an earlier error explains, the first the one Alt-R shows),
// and the program's names with where they are defined and used.
#include "compiler/diagnostics.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/compiler_fixture.hh"

namespace brimo {
namespace {

struct DiagnosticsFixture : testing::CompilerFixture {
  const CompileOutcome& diagnose(std::string_view source, const CompileOptions& options = {}) {
    testing::load_text(*text, source);
    brimo::compile(*text, cases, *compiler, options, outcome);
    return outcome;
  }
  // What a span selects, "\n" for a line end.
  std::string selected(const SourceSpan& s) {
    std::string out;
    for (TextPosition p = s.start; p < s.end; ++p) {
      const char c = char(text->char_at(p.value()));
      out += c == '\0' ? '\n' : c;
    }
    return out;
  }
  // "error unknown-symbol 2:6 nowhere", one a diagnostic.
  std::vector<std::string> said() {
    std::vector<std::string> out;
    for (const Diagnostic& d : outcome.diagnostics)
      out.push_back(std::string(d.severity == Severity::Error ? "error " : "warning ") +
                    std::string(d.code) + " " + std::to_string(d.span.line) + ":" +
                    std::to_string(d.span.column) + " " + selected(d.span));
    return out;
  }
  // The first error is the one compile_program ends with: its message, and
  // what Alt-R selects.
  void expect_first_error_as_alt_r(std::string_view source) {
    const Diagnostic* d = outcome.first();
    if (!d || d->severity != Severity::Error) return;
    const CompileError e = error(source);
    EXPECT_EQ(d->message, e.message);
    EXPECT_EQ(d->span.start, e.token_start);
    std::string alt_r = CompilerFixture::selected(e);
    for (char& c : alt_r)
      if (c == '\0') c = '\n';
    // Alt-R's selection stops at the text's end.
    if (e.token_end == e.token_start - 1) alt_r.clear();
    EXPECT_EQ(selected(d->span), alt_r);
  }

  CompileOutcome outcome;
};

struct Case {
  const char* source;
  std::vector<std::string> said;
};

// clang-format off
const Case kCases[] = {
    // Pins: the module takes a pin number's low three bits.
    {"HIGH 8", {"warning pin-range 1:6 8"}},
    {"SYMBOL led = 12\nLOW led", {"warning pin-range 2:5 led"}},
    {"SOUND 9, (1, 2)\nSERIN 10, N2400, B0", {"warning pin-range 1:7 9", "warning pin-range 2:7 10"}},
    {"HIGH 7\nTOGGLE B0\nPWM 0, 300, 1", {}},
    // Constants cut to fit.
    {"PAUSE 70000", {"warning constant-cut 1:7 70000"}},
    {"EEPROM 300, (1, 256, \"A\")", {"warning constant-cut 1:8 300", "warning constant-cut 1:17 256"}},
    {"B0 = 300\nBIT1 = 2\nW0 = 300\nB1 = 300 - 100",
     {"warning constant-cut 1:6 300", "warning constant-cut 2:8 2"}},
    {"READ 300, B0\nWRITE 0, 300\nNAP 9",
     {"warning constant-cut 1:6 300", "warning constant-cut 2:10 300", "warning constant-cut 3:5 9"}},
    // FOR loops.
    {"FOR B0 = 1 TO 3\nHIGH 1", {"warning for-without-next 1:1 FOR"}},
    {"FOR B0 = 1 TO 3\nFOR W0 = 1 TO 2\nFOR B2 = 1 TO 2\nNEXT\nNEXT\nNEXT",
     {"warning for-variable 2:1 FOR"}},
    {"FOR B0 = 1 TO 300\nNEXT", {"warning for-bound 1:15 300"}},
    {"FOR B0 = 5 TO 300\nNEXT", {"warning for-bound 1:15 300"}},
    {"FOR W0 = 0 TO 65535\nNEXT", {"warning for-bound 1:15 65535"}},
    {"FOR B0 = 10 TO 1\nNEXT", {"warning for-bound 1:16 1"}},
    {"FOR B0 = 300 TO 302\nNEXT", {"warning for-bound 1:10 300"}},
    {"FOR B0 = 1 TO 10 STEP 0\nNEXT", {"warning for-bound 1:15 10"}},
    {"FOR B0 = 0 TO 255\nNEXT\nFOR B0 = 10 TO 0 STEP -1\nNEXT\nFOR B0 = 1 TO B1\nNEXT", {}},
    // Names nothing uses.
    {"loop: HIGH 1\nSYMBOL led = 1\nSYMBOL x = B1\nx = x + 1",
     {"warning unused-label 1:1 loop", "warning unused-symbol 2:8 led"}},
    // Statements nothing can reach, reported once a stretch.
    {"GOTO x\nHIGH 1\nLOW 1\nx: END\nSYMBOL a = 1\nEEPROM (a)\nHIGH 2\nRETURN",
     {"warning unreachable 2:1 HIGH", "warning unreachable 7:1 HIGH"}},
    {"GOTO x\nHIGH 1\nLOW 1\nx: END", {"warning unreachable 2:1 HIGH"}},
    // GOSUBs: four nested fit, the fifth does not; a subroutine that calls
    // itself.
    {"GOSUB a\nEND\na: GOSUB b\nRETURN\nb: GOSUB c\nRETURN\nc: GOSUB d\nRETURN\nd: RETURN", {}},
    {"GOSUB a\nEND\na: GOSUB b\nRETURN\nb: GOSUB c\nRETURN\nc: GOSUB d\nRETURN\nd: GOSUB e\nRETURN\n"
     "e: RETURN",
     {"warning gosub-depth 9:4 GOSUB"}},
    {"GOSUB a\nEND\na: IF B0 = 0 THEN done\nB0 = B0 - 1\nGOSUB a\ndone: RETURN",
     {"warning gosub-depth 5:1 GOSUB"}},
    // Several errors, of both passes: the first pass's first.
    {"GOTO nowhere\nHIGH 1 LOW 2\nDEBUG 5",
     {"error expected-end 2:8 LOW", "error unknown-symbol 1:6 nowhere",
      "error expected-debug-item 3:7 5", "warning unreachable 2:1 HIGH"}},
    // Nothing that follows from an earlier error: a failed SYMBOL's name, a
    // name read as a label, a FOR that failed and its NEXT, a ninth loop and
    // its NEXT, the image full once.
    {"SYMBOL led 5\nHIGH led\nLOW led", {"error expected-equal-after-symbol 1:12 5"}},
    {"loop HIGH 1\nGOTO loop", {"error expected-colon-after-label 1:6 HIGH"}},
    {"FOR B0 = 1\nHIGH 1\nNEXT", {"error expected-to 1:11 \n"}},
    {"FOR B0 = 1 TO 2\nFOR B1 = 1 TO 2\nFOR B2 = 1 TO 2\nFOR B3 = 1 TO 2\nFOR B4 = 1 TO 2\n"
     "FOR B5 = 1 TO 2\nFOR B6 = 1 TO 2\nFOR B7 = 1 TO 2\nFOR B8 = 1 TO 2\n"
     "NEXT B8\nNEXT B7\nNEXT B6\nNEXT B5\nNEXT B4\nNEXT B3\nNEXT B2\nNEXT B1\nNEXT B0",
     {"error for-nesting 9:1 FOR"}},
    {"HIGH 1 ; 2\nLOW 3 ;", {"error unrecognized-character 1:8 ;", "error unrecognized-character 2:7 ;"}},
};
// clang-format on

TEST_F(DiagnosticsFixture, WarningsAndErrorsWithTheirCodesAndSpans) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    diagnose(c.source);
    EXPECT_EQ(said(), c.said);
    expect_first_error_as_alt_r(c.source);
  }
}

TEST_F(DiagnosticsFixture, NinetyPausesFillTheImageOnce) {
  std::string s;
  for (int i = 0; i < 90; ++i) s += "PAUSE 1000\n";
  diagnose(s);
  ASSERT_EQ(outcome.errors, 1u);
  EXPECT_EQ(said()[0], "error eeprom-full 85:7 1000");
  expect_first_error_as_alt_r(s);
}

struct Said {
  const char* source;
  std::vector<std::string> messages;  // the first diagnostic's, then its notes'
};

// clang-format off
const Said kMessages[] = {
    {"HIGH 8", {"Pin 8 does not exist: the pins are 0 to 7, and the module takes 8 as pin 0"}},
    {"SEROUT 9, N2400, (1)", {"Pin 9 does not exist: the pins are 0 to 7"}},
    {"PAUSE 70000", {"70000 does not fit in 16 bits: the module gets 4464"}},
    {"EEPROM 300, (1)", {"EEPROM location 300 does not fit in a byte: the data goes to location 44"}},
    {"EEPROM (256)", {"256 does not fit in a byte: the EEPROM gets 0"}},
    {"B0 = 300", {"B0 holds 0 to 255: 300 is stored as 44"}},
    {"WRITE 0, 300", {"WRITE stores a byte: 300 is stored as 44"}},
    {"NAP 9", {"NAP takes 0 to 7: the module takes 9 as 1"}},
    {"FOR B0 = 1 TO 300\nNEXT", {"FOR bound 300 never reached: B0 holds 0 to 255, so the loop never ends"}},
    {"FOR B0 = 5 TO 300\nNEXT",
     {"FOR bound 300 never reached: B0 holds 0 to 255, and the loop ends once it wraps round"}},
    {"FOR W0 = 0 TO 65535\nNEXT",
     {"FOR never ends: W0 holds 0 to 65535, so it wraps round and never passes 65535"}},
    {"FOR B0 = 10 TO 1\nNEXT", {"FOR counts up from 10 and never reaches 1: the loop runs once"}},
    {"FOR B0 = 300 TO 302\nNEXT",
     {"FOR start 300 does not fit B0: B0 holds 0 to 255, so the loop starts at 44"}},
    {"FOR BIT0 = 0 TO 1 STEP 0\nNEXT", {"FOR never ends: STEP 0 leaves BIT0 as it is"}},
    {"FOR B0 = 1 TO 3", {"FOR without NEXT: the loop runs once"}},
    {"FOR W0 = 1 TO 3\nFOR B1 = 1 TO 2\nNEXT\nNEXT",
     {"FOR counts B1, which shares its RAM with W0 that the FOR around it on line 1 counts",
      "the loop that W0 counts"}},
    {"Loop: END", {"Label Loop is never used"}},
    {"SYMBOL Led = 1", {"SYMBOL Led is never used"}},
    {"GOTO x\nHIGH 1\nx: END", {"Unreachable after the GOTO on line 1: no label between", "the GOTO it follows"}},
    {"GOSUB a\nEND\na: GOSUB b\nRETURN\nb: GOSUB c\nRETURN\nc: GOSUB d\nRETURN\nd: GOSUB e\nRETURN\n"
     "e: RETURN",
     {"GOSUB nested 5 deep: the module keeps only 4 returns"}},
    {"a: GOSUB a", {"GOSUB can call its own subroutine again before it returns: the module keeps only 4 returns"}},
    // Hints beside the errors that puzzle learners.
    {"x = 5",
     {"Expected ':' after address symbol",
      "x is not a variable: the variables are B0-B13, W0-W6, BIT0-BIT15, PIN0-PIN7, DIR0-DIR7, "
      "PINS, DIRS and PORT, or a name given with SYMBOL"}},
    {"B14 = 1", {"Expected ':' after address symbol", "B14 is not a variable: the byte variables are B0 to B13"}},
    {"HIGH w7", {"Unknown symbol", "w7 is not a variable: the word variables are W0 to W6"}},
    {"RANDOM count", {"Unknown symbol", "count is not a variable: the variables are B0-B13, W0-W6, "
                      "BIT0-BIT15, PIN0-PIN7, DIR0-DIR7, PINS, DIRS and PORT, or a name given with SYMBOL"}},
    {"EEPROM (abc)",
     {"Unknown symbol", "abc is not a constant: a constant is a number, a named constant such as "
                        "N2400, or a name given with SYMBOL name = constant"}},
    {"PRINT \"hi\"",
     {"Expected ':' after address symbol",
      "PRINT is not an instruction of this BASIC: DEBUG shows values in brimo's DEBUG window, and "
      "SEROUT sends them from a pin"}},
    {"WHILE B0 < 5",
     {"Expected ':' after address symbol",
      "WHILE is not an instruction of this BASIC: a loop is FOR ... NEXT, or IF ... THEN label "
      "with GOTO label"}},
    {"HIHG 1",
     {"Expected ':' after address symbol",
      "HIHG is not an instruction (did you mean HIGH?): a new name at the start of a statement "
      "is a label, written HIHG:"}},
    {"INPUT \"ab\"",
     {"Expected end-of-line or ':'",
      "INPUT makes a pin an input (INPUT pin); to read a value, use SERIN, PULSIN, POT or BUTTON"}},
    {"CLS",
     {"Expected a directive, address symbol, or instruction",
      "CLS is an item of DEBUG: DEBUG CLS clears the DEBUG window"}},
    {"HIGH 1; LOW 2",
     {"Unrecognized character",
      "statements on one line are separated by ':', and a comment starts with an apostrophe"}},
    {"DEBUG \"oops\nHIGH 1",
     {"Expected a directive, address symbol, or instruction",
      "the string that begins here is still open: a string runs on, across line ends, to the "
      "next double quote"}},
    {"HIGH led\nSYMBOL led = 1",
     {"Unknown symbol",
      "led is not a variable: the variables are B0-B13, W0-W6, BIT0-BIT15, PIN0-PIN7, DIR0-DIR7, "
      "PINS, DIRS and PORT, or a name given with SYMBOL",
      "led is given with SYMBOL on line 2, below this use: a SYMBOL name must be given above its "
      "first use"}},
    {"FOR B0 = 1 TO 3\nNEXT B1",
     {"Incorrect variable after 'NEXT'", "the innermost open FOR, on line 1, counts B0"}},
};
// clang-format on

TEST_F(DiagnosticsFixture, MessagesAndHints) {
  for (const Said& c : kMessages) {
    SCOPED_TRACE(c.source);
    diagnose(c.source);
    ASSERT_FALSE(outcome.diagnostics.empty());
    const Diagnostic& d = outcome.diagnostics.front();
    std::vector<std::string> got{d.message};
    for (const DiagnosticNote& n : d.notes) got.push_back(n.message);
    EXPECT_EQ(got, c.messages);
  }
}

// Where the notes point: a hint at the error itself, a related place at
// that place.
TEST_F(DiagnosticsFixture, NotesPointWhereTheySay) {
  diagnose("DEBUG \"oops\nHIGH 1");
  ASSERT_EQ(outcome.first()->notes.size(), 1u);
  const SourceSpan& quote = outcome.first()->notes[0].span;
  EXPECT_EQ(quote.line, 1u);
  EXPECT_EQ(quote.column, 7u);
  EXPECT_EQ(selected(quote), "\"");

  diagnose("x = 5");
  const Diagnostic& d = *outcome.first();
  EXPECT_EQ(d.notes[0].span.start, d.span.start);
  EXPECT_EQ(d.notes[0].span.end, d.span.end);
}

TEST_F(DiagnosticsFixture, TheProgramsNamesWithTheirDefinitionsAndUses) {
  diagnose(
      "SYMBOL led = 5\nSYMBOL n = B2\nloop: HIGH led : DEBUG n\nn = n + 1\nGOSUB sub\nGOTO loop\n"
      "sub: RETURN");
  ASSERT_TRUE(outcome.ok());
  struct Expected {
    const char* name;
    SymbolKind kind;
    uint16_t value;
    std::string definition;
    std::vector<std::string> uses;
  };
  auto place = [&](const SourceSpan& s) {
    return std::to_string(s.line) + ":" + std::to_string(s.column) + " " + selected(s);
  };
  const uint16_t sub_bit = outcome.symbols[3].value;
  const Expected expected[] = {
      {"LED", SymbolKind::ConstantAlias, 5, "1:8 led", {"3:12 led"}},
      {"N", SymbolKind::VariableAlias, 36, "2:8 n", {"3:24 n", "4:1 n", "4:5 n"}},
      {"LOOP", SymbolKind::Label, 19, "3:1 loop", {"6:6 loop"}},
      {"SUB", SymbolKind::Label, sub_bit, "7:1 sub", {"5:7 sub"}},
  };
  ASSERT_EQ(outcome.symbols.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ProgramSymbol& s = outcome.symbols[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(s.name, e.name);
    EXPECT_EQ(s.kind, e.kind);
    EXPECT_EQ(s.value, e.value);
    EXPECT_EQ(place(s.definition), e.definition);
    std::vector<std::string> uses;
    for (const SourceSpan& u : s.uses) uses.push_back(place(u));
    EXPECT_EQ(uses, e.uses);
  }
  // The label's value is the instruction's bit address in the image.
  EXPECT_EQ(sub_bit, compile("SYMBOL led = 5\nSYMBOL n = B2\nloop: HIGH led : DEBUG n\nn = n + "
                             "1\nGOSUB sub\nGOTO loop\n"
                             "sub: RETURN")
                         .source.find(BitAddress(sub_bit))
                         ->bit.value());
}

TEST_F(DiagnosticsFixture, WarningsTurnedOffAndACompileThatStopsCounting) {
  CompileOptions quiet;
  quiet.disabled[size_t(Warning::PinRange)] = true;
  diagnose("HIGH 8\nPAUSE 70000", quiet);
  EXPECT_EQ(said(), (std::vector<std::string>{"warning constant-cut 2:7 70000"}));

  CompileOptions few;
  few.max_diagnostics = 3;
  diagnose("5\n5\n5\n5\n5\n", few);
  EXPECT_EQ(outcome.diagnostics.size(), 3u);
  EXPECT_TRUE(outcome.capped);
  EXPECT_FALSE(outcome.read_to_end);
  // It read the fourth error's line, and nothing beyond it.
  EXPECT_EQ(outcome.read_through, TextPosition(8));
  diagnose("5\n5\n5\n", few);
  EXPECT_FALSE(outcome.capped);
}

}  // namespace
}  // namespace brimo
