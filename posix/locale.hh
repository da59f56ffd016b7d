#pragma once
// The host's locale, as the programs take it from the environment: the
// character set their text goes out in.
#include <string>

namespace brimo::posix {

// Takes the character set from the environment's locale (LC_CTYPE) and
// returns its name (nl_langinfo(CODESET)).
std::string adopt_locale();

// Whether a character set's name, in any case, is UTF-8's.
bool is_utf8(const std::string& codeset);

}  // namespace brimo::posix
