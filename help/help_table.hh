#pragma once
// The help on the words of the BASIC dialect, written once: every
// instruction, directive, clause word, DEBUG word and named constant with its
// syntax, a line on what it does and, for the words a statement starts with,
// the operands to fill in. The module's variables are described from their
// codes. brimo's F1 box and the language server's hover and completion all
// show these texts. The texts are UTF-8, every character of them one that
// code page 437 has too (µ), so that brimo's screen shows them whole.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brimo::help {

enum class WordKind : uint8_t {
  Instruction,  // starts a statement and is compiled into the image
  Directive,    // REM, SYMBOL, EEPROM: start a statement, compiled into no instruction
  Clause,       // words and operators inside a statement: THEN, TO, STEP, AND, OR, MIN, MAX
  DebugWord,    // CLS and CR, inside DEBUG
  Constant,     // the named constants of the serial modes
  Variable,     // the module's variables
};

struct HelpEntry {
  std::string_view word;  // as the compiler spells it, upper-case
  WordKind kind;
  // One form a line; several lines where the word has several forms.
  std::string_view syntax;
  std::string_view summary;
  // What follows the word when it is written out for the user to fill in:
  // the operands as {name}; empty when the word stands alone.
  std::string_view operands;
};

// Every entry: the instructions in their number order, then the directives,
// the clause words, the DEBUG words and the named constants.
std::span<const HelpEntry> help_entries();

// The entry of a word, upper-case; nothing for a word the table lacks.
const HelpEntry* find_entry(std::string_view word);

// What F1 and hover show for a word, upper-case: the entry's texts, or for a
// module variable what it is and where it lives ("B3", "byte variable: the
// high byte of W1"). Nothing for any other word.
struct WordHelp {
  WordKind kind;
  std::string syntax;
  std::string summary;
};
std::optional<WordHelp> word_help(std::string_view word);

}  // namespace brimo::help
