#include "help/help_table.hh"

#include <array>

#include "image/variable_code.hh"

namespace brimo::help {

namespace {

using K = WordKind;

// clang-format off
constexpr HelpEntry kEntries[] = {
    // The instructions, in their number order.
    {"HIGH", K::Instruction, "HIGH pin",
     "Makes the pin (0 to 7) an output and drives it high.", " {pin}"},
    {"LOW", K::Instruction, "LOW pin",
     "Makes the pin (0 to 7) an output and drives it low.", " {pin}"},
    {"INPUT", K::Instruction, "INPUT pin",
     "Makes the pin an input; PINS and PIN0 to PIN7 read its level.", " {pin}"},
    {"OUTPUT", K::Instruction, "OUTPUT pin",
     "Makes the pin an output, at the level it was last given.", " {pin}"},
    {"TOGGLE", K::Instruction, "TOGGLE pin",
     "Makes the pin an output and inverts its level.", " {pin}"},
    {"REVERSE", K::Instruction, "REVERSE pin",
     "Turns the pin's direction round: an input becomes an output, an output an input.", " {pin}"},
    {"PWM", K::Instruction, "PWM pin, duty, cycles",
     "Pulse-width output of duty 0 to 255 for cycles of 5 ms; then the pin is an input.",
     " {pin}, {duty}, {cycles}"},
    {"POT", K::Instruction, "POT pin, scale, var",
     "Reads the pot on the pin: var = reading * scale / 256, at most 255 (Alt-P finds the scale).",
     " {pin}, {scale}, {var}"},
    {"PULSOUT", K::Instruction, "PULSOUT pin, time",
     "Inverts the pin for time units of 10 µs, then puts it back.", " {pin}, {time}"},
    {"PULSIN", K::Instruction, "PULSIN pin, state, var",
     "var = width of the next pulse at level state, in 10 µs units; 0 if none comes in 0.65535 s.",
     " {pin}, {state}, {var}"},
    {"FOR", K::Instruction, "FOR var = start TO end [STEP [-] step]",
     "Counts var from start to end by step (1 unless given) up to its NEXT; 8 loops nest at most.",
     " {var} = {start} TO {end}"},
    {"READ", K::Instruction, "READ location, var",
     "var = the EEPROM byte at location (0 to 255).", " {location}, {var}"},
    {"WRITE", K::Instruction, "WRITE location, value",
     "Writes the low byte of value into the EEPROM at location (0 to 255).",
     " {location}, {value}"},
    {"LOOKDOWN", K::Instruction, "LOOKDOWN value, (value, ...), var",
     "var = the place, from 0, of the first list item equal to value; unchanged when none is.",
     " {value}, ({list}), {var}"},
    {"GOSUB", K::Instruction, "GOSUB label",
     "Calls the subroutine at label until its RETURN; 16 GOSUBs a program, 4 calls deep.",
     " {label}"},
    {"PAUSE", K::Instruction, "PAUSE ms",
     "Waits ms milliseconds (0 to 65535).", " {ms}"},
    {"RANDOM", K::Instruction, "RANDOM var",
     "var = the number after var in the module's pseudo-random sequence.", " {var}"},
    {"BUTTON", K::Instruction, "BUTTON pin, down, delay, rate, var, target, label",
     "Debounced button with auto-repeat (var: its work byte; delay 0: no repeat); jumps to label "
     "when the pressed state is target.",
     " {pin}, {down}, {delay}, {rate}, {var}, {target}, {label}"},
    {"SOUND", K::Instruction, "SOUND pin, (note, duration, ...)",
     "Plays the notes on the pin, each for duration units of 12 ms.", " {pin}, ({note}, {duration})"},
    {"SEROUT", K::Instruction, "SEROUT pin, mode, ([#]value, ...)",
     "Sends the values as bytes at the mode's speed and levels; # sends a value as decimal text.",
     " {pin}, {mode}, ({value})"},
    {"SERIN", K::Instruction,
     "SERIN pin, mode, (qualifier, ...) [, [#]var, ...]\nSERIN pin, mode, [#]var, ...",
     "Waits for the qualifier bytes in order, then receives a byte into each var; # reads a "
     "decimal number.",
     " {pin}, {mode}, {var}"},
    {"LET", K::Instruction, "[LET] var = value [operator value ...]",
     "Assigns the expression, worked strictly from left to right; the word LET may be left out.",
     " {var} = {value}"},
    {"LOOKUP", K::Instruction, "LOOKUP index, (value, ...), var",
     "var = the list item at index, from 0; unchanged when the list is shorter.",
     " {index}, ({list}), {var}"},
    {"NEXT", K::Instruction, "NEXT [var]",
     "Ends the innermost FOR loop: steps its variable and loops while it is within the bounds.",
     ""},
    {"IF", K::Instruction, "IF var comparison value [AND|OR var comparison value ...] THEN label",
     "Jumps to label when the comparisons hold, joined strictly from left to right; unsigned.",
     " {var} = {value} THEN {label}"},
    {"GOTO", K::Instruction, "GOTO label",
     "Jumps to label.", " {label}"},
    {"BRANCH", K::Instruction, "BRANCH index, (label, ...)",
     "Jumps to the list's label at index, from 0; goes on when the list is shorter.",
     " {index}, ({label})"},
    {"RETURN", K::Instruction, "RETURN",
     "Goes back to the statement after the GOSUB that called the subroutine.", ""},
    {"NAP", K::Instruction, "NAP period",
     "Sleeps in low power for 18 ms times 2 to the power of period (0 to 7).", " {period}"},
    {"SLEEP", K::Instruction, "SLEEP seconds",
     "Sleeps in low power for whole seconds.", " {seconds}"},
    {"DEBUG", K::Instruction, "DEBUG item, ...",
     "Shows the items in brimo's DEBUG window: variables ($ hex, % binary, @ character, # value "
     "alone), text in quotes, CLS, CR.",
     " {item}"},
    {"END", K::Instruction, "END",
     "Stops the program until the next download; one also follows the last line.", ""},

    // Directives.
    {"REM", K::Directive, "REM comment",
     "A comment to the end of the line, where a statement starts (' starts one anywhere).",
     " {comment}"},
    {"SYMBOL", K::Directive, "SYMBOL name = value",
     "Names a constant or a variable; the name can be used below this line.",
     " {name} = {value}"},
    {"EEPROM", K::Directive, "EEPROM [location,] (value, ...)",
     "Stores data bytes with the program, from location up or where the last EEPROM data ended.",
     " ({value})"},

    // Clause words.
    {"MIN", K::Clause, "var = value MIN limit",
     "Operator: the larger of the two, so the result is never below limit.", ""},
    {"MAX", K::Clause, "var = value MAX limit",
     "Operator: the smaller of the two, so the result is never above limit.", ""},
    {"AND", K::Clause, "IF comparison AND comparison THEN label",
     "Joins two comparisons of an IF: the one before and this one must both hold.", ""},
    {"OR", K::Clause, "IF comparison OR comparison THEN label",
     "Joins two comparisons of an IF: the one before or this one must hold.", ""},
    {"THEN", K::Clause, "IF condition THEN label",
     "Ends the condition of an IF and names the label it jumps to.", ""},
    {"TO", K::Clause, "FOR var = start TO end",
     "Gives the value a FOR loop counts to.", ""},
    {"STEP", K::Clause, "FOR var = start TO end STEP [-] step",
     "Gives what a FOR loop adds at each NEXT; STEP - subtracts it.", ""},

    // DEBUG words.
    {"CLS", K::DebugWord, "DEBUG CLS",
     "In a DEBUG statement: clears the DEBUG window.", ""},
    {"CR", K::DebugWord, "DEBUG CR",
     "In a DEBUG statement: goes on at the start of a new line.", ""},

    // The named constants: the serial modes of SERIN and SEROUT.
    {"T2400", K::Constant, "T2400 = 0", "Serial mode: 2400 baud, true levels.", ""},
    {"T1200", K::Constant, "T1200 = 1", "Serial mode: 1200 baud, true levels.", ""},
    {"T600", K::Constant, "T600 = 2", "Serial mode: 600 baud, true levels.", ""},
    {"T300", K::Constant, "T300 = 3", "Serial mode: 300 baud, true levels.", ""},
    {"N2400", K::Constant, "N2400 = 4", "Serial mode: 2400 baud, inverted levels.", ""},
    {"N1200", K::Constant, "N1200 = 5", "Serial mode: 1200 baud, inverted levels.", ""},
    {"N600", K::Constant, "N600 = 6", "Serial mode: 600 baud, inverted levels.", ""},
    {"N300", K::Constant, "N300 = 7", "Serial mode: 300 baud, inverted levels.", ""},
    {"OT2400", K::Constant, "OT2400 = 8",
     "Serial mode: 2400 baud, true levels, open: drives one level only.", ""},
    {"OT1200", K::Constant, "OT1200 = 9",
     "Serial mode: 1200 baud, true levels, open: drives one level only.", ""},
    {"OT600", K::Constant, "OT600 = 10",
     "Serial mode: 600 baud, true levels, open: drives one level only.", ""},
    {"OT300", K::Constant, "OT300 = 11",
     "Serial mode: 300 baud, true levels, open: drives one level only.", ""},
    {"ON2400", K::Constant, "ON2400 = 12",
     "Serial mode: 2400 baud, inverted levels, open: drives one level only.", ""},
    {"ON1200", K::Constant, "ON1200 = 13",
     "Serial mode: 1200 baud, inverted levels, open: drives one level only.", ""},
    {"ON600", K::Constant, "ON600 = 14",
     "Serial mode: 600 baud, inverted levels, open: drives one level only.", ""},
    {"ON300", K::Constant, "ON300 = 15",
     "Serial mode: 300 baud, inverted levels, open: drives one level only.", ""},
};
// clang-format on

std::string name_of(uint8_t code) {
  return std::string(image::decode_variable(code).name.view());
}

// A byte's name by its place in RAM (0 PINS, 1 DIRS, 2 B0, ...).
std::string byte_name(int byte) {
  return name_of(uint8_t(32 + byte));
}

std::string variable_summary(const image::Variable& v) {
  using image::VariableClass;
  switch (v.cls) {
    case VariableClass::Bit: {
      const std::string place = "bit " + std::to_string(v.bit()) + " of " + byte_name(v.byte());
      const std::string pin = std::to_string(v.bit());
      if (v.byte() == 0) return "Bit variable: the level of pin " + pin + ", " + place + ".";
      if (v.byte() == 1)
        return "Bit variable: the direction of pin " + pin + " (1 output), " + place + ".";
      return "Bit variable: " + place + ".";
    }
    case VariableClass::Byte: {
      if (v.byte() == 0) return "Byte variable: the levels of pins 0 to 7, PIN0 to PIN7.";
      if (v.byte() == 1)
        return "Byte variable: the directions of pins 0 to 7 (1 output), DIR0 to DIR7.";
      const std::string word = name_of(uint8_t(48 + (v.byte() & ~1)));
      const std::string half = (v.byte() & 1) ? "high" : "low";
      std::string s = "Byte variable: the " + half + " byte of " + word;
      if (v.byte() <= 3)
        s += ", " + name_of(uint8_t(16 + 8 * (v.byte() - 2))) + " to " +
             name_of(uint8_t(16 + 8 * (v.byte() - 2) + 7));
      return s + ".";
    }
    case VariableClass::Word:
      return "Word variable: " + byte_name(v.byte()) + " (low byte) and " +
             byte_name(v.byte() + 1) + " (high byte).";
    case VariableClass::None:
      break;
  }
  return {};
}

}  // namespace

std::span<const HelpEntry> help_entries() {
  return kEntries;
}

const HelpEntry* find_entry(std::string_view word) {
  for (const HelpEntry& e : kEntries)
    if (e.word == word) return &e;
  return nullptr;
}

std::optional<WordHelp> word_help(std::string_view word) {
  if (const HelpEntry* e = find_entry(word))
    return WordHelp{e->kind, std::string(e->syntax), std::string(e->summary)};
  for (const image::Variable& v : image::kVariables) {
    if (v.cls != image::VariableClass::None && v.name.view() == word)
      return WordHelp{WordKind::Variable, std::string(word), variable_summary(v)};
  }
  return std::nullopt;
}

}  // namespace brimo::help
