#include "posix/locale.hh"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>

namespace brimo::posix {

std::string adopt_locale() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    // The environment names a locale that is not installed (common in small
    // containers); when it asks for UTF-8, the built-in UTF-8 locale serves.
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* v = std::getenv(var);
      if (v && *v) {
        name = v;
        break;
      }
    }
    std::string n = name ? name : "";
    for (char& c : n) c = char(std::tolower(uint8_t(c)));
    if (n.find("utf-8") != std::string::npos || n.find("utf8") != std::string::npos)
      std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  const char* codeset = nl_langinfo(CODESET);
  return codeset ? codeset : "";
}

bool is_utf8(const std::string& codeset) {
  std::string name;
  for (char c : codeset) name.push_back(char(std::toupper(uint8_t(c))));
  return name == "UTF-8" || name == "UTF8";
}

}  // namespace brimo::posix
