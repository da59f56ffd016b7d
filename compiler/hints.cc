#include "compiler/hints.hh"

#include <algorithm>
#include <array>
#include <cctype>

#include "image/instruction_format.hh"

namespace brimo {

namespace {

constexpr std::string_view kVariables =
    "the variables are B0-B13, W0-W6, BIT0-BIT15, PIN0-PIN7, DIR0-DIR7, PINS, DIRS and PORT, or "
    "a name given with SYMBOL";

std::string upper(std::string_view name) {
  std::string u(name);
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The number after a prefix, when the rest of the name is all digits.
bool numbered(std::string_view u, std::string_view prefix, unsigned& n) {
  if (u.size() <= prefix.size() || u.substr(0, prefix.size()) != prefix) return false;
  n = 0;
  for (char c : u.substr(prefix.size())) {
    if (c < '0' || c > '9') return false;
    n = std::min(n * 10 + unsigned(c - '0'), 100000u);
  }
  return true;
}

struct Family {
  std::string_view prefix;
  unsigned count;
  std::string_view says;
};
// Longer prefixes first: BIT before B.
constexpr std::array<Family, 5> kFamilies = {{
    {"BIT", 16, "the bit variables are BIT0 to BIT15"},
    {"PIN", 8, "the pins are PIN0 to PIN7"},
    {"DIR", 8, "the pin directions are DIR0 to DIR7"},
    {"B", 14, "the byte variables are B0 to B13"},
    {"W", 7, "the word variables are W0 to W6"},
}};

struct Foreign {
  std::string_view words[6];
  std::string_view instead;
};
constexpr std::array<Foreign, 8> kForeign = {{
    {{"PRINT"}, "DEBUG shows values in brimo's DEBUG window, and SEROUT sends them from a pin"},
    {{"WHILE", "WEND", "DO", "LOOP", "UNTIL", "REPEAT"},
     "a loop is FOR ... NEXT, or IF ... THEN label with GOTO label"},
    {{"ELSE", "ENDIF", "ELSEIF"},
     "IF condition THEN label jumps to the label, and does nothing else"},
    {{"DIM", "VAR"},
     "the variables B0-B13 and W0-W6 need no declaring, and SYMBOL gives them names"},
    {{"CALL", "SUB", "PROC"}, "GOSUB label calls a subroutine, and RETURN ends it"},
    {{"WAIT", "DELAY"}, "PAUSE waits a number of milliseconds"},
    {{"PEEK", "POKE"}, "READ and WRITE reach the EEPROM, and the variables are B0-B13 and W0-W6"},
    {{"ON"}, "BRANCH value, (label, ...) jumps to the label that the value picks"},
}};

// Optimal string alignment distance, stopping early past `limit`.
unsigned distance(std::string_view a, std::string_view b, unsigned limit) {
  if (a.size() > 32 || b.size() > 32) return limit + 1;
  const size_t n = a.size(), m = b.size();
  if ((n > m ? n - m : m - n) > limit) return limit + 1;
  std::array<std::array<unsigned, 33>, 33> d{};
  for (size_t i = 0; i <= n; ++i) d[i][0] = unsigned(i);
  for (size_t j = 0; j <= m; ++j) d[0][j] = unsigned(j);
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      const unsigned cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[n][m];
}

}  // namespace

std::string variable_hint(std::string_view name) {
  const std::string u = upper(name);
  for (const Family& f : kFamilies) {
    unsigned n;
    if (numbered(u, f.prefix, n) && n >= f.count)
      return std::string(name) + " is not a variable: " + std::string(f.says);
  }
  return std::string(name) + " is not a variable: " + std::string(kVariables);
}

std::string constant_hint(std::string_view name) {
  return std::string(name) +
         " is not a constant: a constant is a number, a named constant such as N2400, or a name "
         "given with SYMBOL name = constant";
}

std::string foreign_word_hint(std::string_view name) {
  const std::string u = upper(name);
  for (const Foreign& f : kForeign)
    for (std::string_view w : f.words)
      if (!w.empty() && w == u)
        return std::string(name) +
               " is not an instruction of this BASIC: " + std::string(f.instead);
  return {};
}

std::string input_hint() {
  return "INPUT makes a pin an input (INPUT pin); to read a value, use SERIN, PULSIN, POT or "
         "BUTTON";
}

std::string debug_item_hint(std::string_view name) {
  const std::string u = upper(name);
  if (u == "CLS") return "CLS is an item of DEBUG: DEBUG CLS clears the DEBUG window";
  if (u == "CR") return "CR is an item of DEBUG: DEBUG CR starts a new line in the DEBUG window";
  return {};
}

std::string label_hint(std::string_view name) {
  std::string hint = std::string(name) + " is not an instruction";
  const std::string_view near = nearest_instruction(name);
  if (!near.empty()) hint += " (did you mean " + std::string(near) + "?)";
  return hint + ": a new name at the start of a statement is a label, written " +
         std::string(name) + ":";
}

std::string mark_hint(char mark) {
  if (mark == ';')
    return "statements on one line are separated by ':', and a comment starts with an apostrophe";
  return {};
}

std::string_view nearest_instruction(std::string_view name) {
  if (name.size() < 3) return {};
  const std::string u = upper(name);
  const unsigned limit = u.size() >= 6 ? 2 : 1;
  std::string_view best;
  unsigned best_distance = limit + 1;
  for (const image::InstructionFormat& f : image::kInstructionFormats) {
    const unsigned d = distance(u, f.word, limit);
    if (d < best_distance) {
      best_distance = d;
      best = f.word;
    }
  }
  return best;
}

}  // namespace brimo
