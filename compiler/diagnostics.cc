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

// In the order of CompileMessage.
constexpr std::array<std::string_view, kCompileMessageCount> kErrorCodes = {{
    "expected-statement",
    "expected-end",
    "symbol-defined",
    "unrecognized-character",
    "symbol-too-long",
    "symbol-table-full",
    "symbol-name-invalid",
    "expected-equal-after-symbol",
    "expected-colon-after-label",
    "eeprom-full",
    "eeprom-location-used",
    "expected-constant",
    "expected-constant-or-variable",
    "expected-variable",
    "unknown-symbol",
    "expected-label",
    "expected-comma",
    "expected-left-paren",
    "expected-comma-or-paren",
    "expected-comma-or-end",
    "expected-paren-hash-or-variable",
    "expected-equal-after-variable",
    "expected-to",
    "for-nesting",
    "next-without-for",
    "next-variable",
    "gosub-limit",
    "debug-buffer-full",
    "expected-debug-item",
    "illegal-text-character",
    "expected-operator",
    "expected-operator-or-end",
    "expected-and-or-then",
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

std::string_view error_code(CompileMessage message) {
  return kErrorCodes[size_t(message)];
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
