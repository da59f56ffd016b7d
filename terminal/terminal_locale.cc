#include "terminal/terminal_locale.hh"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "posix/locale.hh"

namespace brimo::terminal {

TerminalCharset terminal_charset(const std::string& codeset) {
  std::string name;
  for (char c : codeset) name.push_back(char(std::toupper(uint8_t(c))));
  TerminalCharset cs;
  if (posix::is_utf8(name)) {
    cs.utf8 = true;
    cs.input = InputCharset::Utf8;
    return cs;
  }
  if (name == "ISO-8859-1" || name == "ISO8859-1" || name == "LATIN1")
    cs.input = InputCharset::Latin1;
  std::string digits;
  for (const char* prefix : {"IBM-", "IBM", "CP-", "CP"}) {
    std::string p(prefix);
    if (name.compare(0, p.size(), p) == 0) {
      digits = name.substr(p.size());
      break;
    }
  }
  for (uint16_t page : {437, 850, 852, 860, 863, 865}) {
    if (digits == std::to_string(page)) {
      cs.code_page = page;
      cs.input = InputCharset::CodePage;
    }
  }
  return cs;
}

std::string terminal_problem(int in_fd, int out_fd, const char* term, int width, int height) {
  if (!isatty(in_fd) || !isatty(out_fd))
    return "brimo needs a terminal: its standard input and output must both be one.";
  // Only the description is read here; nothing goes to the terminal.
  TERMINAL* previous = cur_term;
  int error = 0;
  bool usable = setupterm(const_cast<char*>(term), out_fd, &error) == OK;
  if (usable) {
    char* cup = tigetstr("cup");
    usable = cup != nullptr && reinterpret_cast<std::intptr_t>(cup) != -1;
    del_curterm(cur_term);
  }
  set_curterm(previous);
  if (!usable) {
    const char* name = term ? term : getenv("TERM");
    return std::string("brimo cannot drive this terminal (TERM=") + (name ? name : "") +
           "): it has no full-screen description.";
  }
  if (width < kMinColumns || height < kMinRows) {
    return "brimo needs a terminal of at least " + std::to_string(kMinColumns) + " columns and " +
           std::to_string(kMinRows) + " rows; this one has " + std::to_string(width) + " x " +
           std::to_string(height) + ".";
  }
  return {};
}

}  // namespace brimo::terminal
