#pragma once
// The names a program's SYMBOL directives gave the module's variables, by
// variable code, as the compiler reads them (upper case): what a view of
// the RAM shows beside B2 when the program calls it COUNT. A code named
// more than once keeps the first name.
#include <array>
#include <cstdint>
#include <string_view>

#include "image/variable_code.hh"

namespace brimo {

class VariableNames {
 public:
  static constexpr int kLongest = 32;

  void clear() {
    for (auto& name : names_) name[0] = 0;
  }
  void add(uint8_t code, std::string_view name) {
    if (code >= image::kVariableCodes || names_[code][0] != 0) return;
    const size_t n = name.size() < size_t(kLongest) ? name.size() : size_t(kLongest);
    for (size_t i = 0; i < n; ++i) names_[code][i] = name[i];
    names_[code][n] = 0;
  }
  // Empty when the program named nothing so.
  std::string_view of(uint8_t code) const {
    return code < image::kVariableCodes ? std::string_view(names_[code].data()) : "";
  }

 private:
  std::array<std::array<char, kLongest + 1>, image::kVariableCodes> names_{};
};

}  // namespace brimo
