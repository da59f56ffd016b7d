#include "compiler/keyword_table.hh"

#include <cstddef>
#include <iterator>

#include "image/instruction_format.hh"
#include "image/variable_code.hh"

namespace brimo {

namespace {

using T = TokenType;

// The words between the instructions and the variables.
constexpr KeywordEntry kWordsAndMarks[] = {
    // Directive and clause words.
    {"REM", T::Rem, 0},
    {"SYMBOL", T::SymbolDirective, 0},
    {"EEPROM", T::EepromDirective, 0},
    {"MIN", T::Min, 0},
    {"MAX", T::Max, 0},
    {"AND", T::And, 0},
    {"OR", T::Or, 0},
    {"THEN", T::Then, 0},
    {"TO", T::To, 0},
    {"STEP", T::Step, 0},
    // Two-character operators.
    {"<>", T::NotEqual, 0},
    {"><", T::NotEqual, 0},
    {"<=", T::LessEqual, 0},
    {"=<", T::LessEqual, 0},
    {"=>", T::GreaterEqual, 0},
    {">=", T::GreaterEqual, 0},
    {"=-", T::EqualMinus, 0},
    {"**", T::StarStar, 0},
    {"//", T::SlashSlash, 0},
    {"&/", T::AndSlash, 0},
    {"|/", T::OrSlash, 0},
    {"^/", T::XorSlash, 0},
    // One-character operators and punctuation.
    {"=", T::Equal, 0},
    {"+", T::Plus, 0},
    {"-", T::Minus, 0},
    {"*", T::Star, 0},
    {"/", T::Slash, 0},
    {"<", T::Less, 0},
    {">", T::Greater, 0},
    {"&", T::Ampersand, 0},
    {"|", T::Bar, 0},
    {"^", T::Caret, 0},
    {"#", T::Hash, 0},
    {"(", T::LeftParen, 0},
    {")", T::RightParen, 0},
    {",", T::Comma, 0},
    {":", T::Colon, 0},
};

// The words after the variables.
constexpr KeywordEntry kConstantsAndDebugWords[] = {
    // Named constants: 4 x the prefix's place + the rate's place.
    {"T2400", T::Constant, 0},
    {"T1200", T::Constant, 1},
    {"T600", T::Constant, 2},
    {"T300", T::Constant, 3},
    {"N2400", T::Constant, 4},
    {"N1200", T::Constant, 5},
    {"N600", T::Constant, 6},
    {"N300", T::Constant, 7},
    {"OT2400", T::Constant, 8},
    {"OT1200", T::Constant, 9},
    {"OT600", T::Constant, 10},
    {"OT300", T::Constant, 11},
    {"ON2400", T::Constant, 12},
    {"ON1200", T::Constant, 13},
    {"ON600", T::Constant, 14},
    {"ON300", T::Constant, 15},
    // DEBUG words and prefixes; a prefix's high byte is the character shown
    // before the value, its low byte the format.
    {"CLS", T::DebugCommand, kDebugCls},
    {"CR", T::DebugCommand, kDebugCr},
    {"$", T::DebugFormat, 0x2401},
    {"%", T::DebugFormat, 0x2502},
    {"@", T::DebugFormat, 0x0003},
};

constexpr size_t variable_count() {
  size_t n = 0;
  for (const image::VariableGroup& g : image::kVariableGroups) n += g.count;
  return n;
}
static_assert(image::kInstructionCount + std::size(kWordsAndMarks) + variable_count() +
                      std::size(kConstantsAndDebugWords) ==
                  kKeywordCount,
              "every keyword has its place in the table");

// The instruction words come from the instruction table (the value is the
// instruction number), the variables from the variable codes (the value is
// the code), in the order of their groups.
constexpr std::array<KeywordEntry, kKeywordCount> make_keyword_table() {
  std::array<KeywordEntry, kKeywordCount> table{};
  size_t n = 0;
  for (const image::InstructionFormat& f : image::kInstructionFormats)
    table[n++] = {f.word, T::Instruction, uint16_t(f.number)};
  for (const KeywordEntry& e : kWordsAndMarks) table[n++] = e;
  for (const image::VariableGroup& g : image::kVariableGroups) {
    for (int k = 0; k < g.count; ++k) {
      const uint8_t code = uint8_t(g.first_code + k * image::code_step(g.cls));
      table[n++] = {image::decode_variable(code).name.text.data(), T::Variable, code};
    }
  }
  for (const KeywordEntry& e : kConstantsAndDebugWords) table[n++] = e;
  return table;
}

}  // namespace

constinit const std::array<KeywordEntry, kKeywordCount> kKeywordTable = make_keyword_table();

}  // namespace brimo
