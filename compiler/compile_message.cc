#include "compiler/compile_message.hh"

#include <array>

namespace brimo {

namespace {

struct MessageRow {
  std::string_view text;
  std::string_view code;  // short and stable, for the diagnostics
};

// clang-format off
constexpr std::array<MessageRow, kCompileMessageCount> kMessages = {{
    {"Expected a directive, address symbol, or instruction", "expected-statement"},
    {"Expected end-of-line or ':'", "expected-end"},
    {"Symbol already defined", "symbol-defined"},
    {"Unrecognized character", "unrecognized-character"},
    {"Symbol cannot exceed 32 characters", "symbol-too-long"},
    {"Symbol table full", "symbol-table-full"},
    {"Symbol name invalid or already defined", "symbol-name-invalid"},
    {"Expected '=' after symbol name", "expected-equal-after-symbol"},
    {"Expected ':' after address symbol", "expected-colon-after-label"},
    {"EEPROM full", "eeprom-full"},
    {"EEPROM location already contains program", "eeprom-location-used"},
    {"Expected a constant", "expected-constant"},
    {"Expected a constant or variable", "expected-constant-or-variable"},
    {"Expected a variable", "expected-variable"},
    {"Unknown symbol", "unknown-symbol"},
    {"Expected an address symbol", "expected-label"},
    {"Expected ','", "expected-comma"},
    {"Expected '('", "expected-left-paren"},
    {"Expected ',' or ')'", "expected-comma-or-paren"},
    {"Expected ',', end-of-line, or ':'", "expected-comma-or-end"},
    {"Expected '(', '#' or a variable", "expected-paren-hash-or-variable"},
    {"Expected '=' after variable", "expected-equal-after-variable"},
    {"Expected 'TO'", "expected-to"},
    {"Limit of 8 nested FOR-NEXT loops was exceeded", "for-nesting"},
    {"'NEXT' must be preceeded by 'FOR'", "next-without-for"},
    {"Incorrect variable after 'NEXT'", "next-variable"},
    {"Limit of 16 GOSUBs was exceeded", "gosub-limit"},
    {"DEBUG buffer full", "debug-buffer-full"},
    {"Expected a variable, text, or DEBUG command", "expected-debug-item"},
    {"Illegal text character", "illegal-text-character"},
    {"Expected an operator", "expected-operator"},
    {"Expected an operator, end-of-line, or ':'", "expected-operator-or-end"},
    {"Expected 'AND', 'OR', or 'THEN'", "expected-and-or-then"},
}};
// clang-format on

}  // namespace

std::string_view message_text(CompileMessage message) {
  return kMessages[size_t(message)].text;
}

std::string_view error_code(CompileMessage message) {
  return kMessages[size_t(message)].code;
}

}  // namespace brimo
