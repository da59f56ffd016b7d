#include "compiler/diagnostics.hh"

#include <array>

namespace brimo {

namespace {

constexpr std::array<std::string_view, kWarningCount> kWarningCodes = {{
    "pin-range",
    "constant-cut",
    "for-without-next",
    "for-variable",
    "for-bound",
    "unused-label",
    "unused-symbol",
    "unreachable",
    "gosub-depth",
}};

}  // namespace

std::string_view warning_code(Warning warning) {
  return kWarningCodes[size_t(warning)];
}

std::optional<Warning> warning_from_code(std::string_view code) {
  for (size_t i = 0; i < kWarningCodes.size(); ++i)
    if (kWarningCodes[i] == code) return Warning(i);
  return std::nullopt;
}

void CompileOutcome::clear() {
  diagnostics.clear();
  symbols.clear();
  errors = warnings = 0;
  capped = false;
  read_through = TextPosition();
  read_to_end = false;
}

}  // namespace brimo
