#include "compiler/compile_message.hh"

#include <array>

namespace brimo {

namespace {

constexpr std::array<std::string_view, kCompileMessageCount> kMessages = {{
    "Expected a directive, address symbol, or instruction",
    "Expected end-of-line or ':'",
    "Symbol already defined",
    "Unrecognized character",
    "Symbol cannot exceed 32 characters",
    "Symbol table full",
    "Symbol name invalid or already defined",
    "Expected '=' after symbol name",
    "Expected ':' after address symbol",
    "EEPROM full",
    "EEPROM location already contains program",
    "Expected a constant",
    "Expected a constant or variable",
    "Expected a variable",
    "Unknown symbol",
    "Expected an address symbol",
    "Expected ','",
    "Expected '('",
    "Expected ',' or ')'",
    "Expected ',', end-of-line, or ':'",
    "Expected '(', '#' or a variable",
    "Expected '=' after variable",
    "Expected 'TO'",
    "Limit of 8 nested FOR-NEXT loops was exceeded",
    "'NEXT' must be preceeded by 'FOR'",
    "Incorrect variable after 'NEXT'",
    "Limit of 16 GOSUBs was exceeded",
    "DEBUG buffer full",
    "Expected a variable, text, or DEBUG command",
    "Illegal text character",
    "Expected an operator",
    "Expected an operator, end-of-line, or ':'",
    "Expected 'AND', 'OR', or 'THEN'",
}};

}  // namespace

std::string_view message_text(CompileMessage message) {
  return kMessages[size_t(message)];
}

}  // namespace brimo
