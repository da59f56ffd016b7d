#pragma once
// One token as the lexer hands it out: its kind, its value and its span in
// the text.
#include <cstdint>

#include "compiler/keyword_table.hh"
#include "text/text_position.hh"

namespace brimo {

struct Token {
  TokenType type = TokenType::EndOfLine;
  // The number of a Constant, the code of a Variable, the bit address of an
  // AddressSymbol, the keyword's value; 0 for punctuation and EndOfLine.
  uint16_t value = 0;
  TextPosition start;
  TextPosition end;

  bool is(TokenType t) const { return type == t; }
  bool ends_statement() const { return type == TokenType::Colon || type == TokenType::EndOfLine; }
  bool is_operand() const { return type == TokenType::Constant || type == TokenType::Variable; }
};

}  // namespace brimo
