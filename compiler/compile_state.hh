#pragma once
// The record every phase of the compiler works on: the pass, the lexer's
// position and flags, the last token's span, the emitter's bit position and
// the bookkeeping carried across statements (GOSUBs, open FOR loops, DEBUG
// statements, EEPROM data).
#include <array>
#include <cstdint>

#include "compiler/keyword_table.hh"
#include "image/bit_address.hh"
#include "image/image_format.hh"
#include "text/text_position.hh"

namespace brimo {

inline constexpr int kMaxNameLength = 32;

// A remembered operand: read before it is written.
struct OperandToken {
  TokenType type = TokenType::Constant;
  uint16_t value = 0;
};

// One open FOR loop; its NEXT writes everything but the start value.
struct ForRecord {
  OperandToken step;
  uint8_t variable = 0;
  bool up = true;
  OperandToken bound_a;  // the TO value counting up, the start value counting down
  OperandToken bound_b;  // the start value counting up, the TO value counting down
  BitAddress loop_address;
  // The FOR word, for what a diagnosing compile says about the loop.
  TextPosition keyword_start;
  TextPosition keyword_end;
  // A FOR that failed: its NEXT closes it without a word.
  bool broken = false;
};

class CompileReport;

struct CompileState {
  enum class Pass : uint8_t { First, Second };
  Pass pass = Pass::First;
  bool second_pass() const { return pass == Pass::Second; }

  // Lexer.
  TextPosition position;
  bool in_string = false;
  bool after_string_char = false;
  bool debug_mode = false;
  bool end_of_text = false;
  // Reading for assist mode's colours: a character or a name that the lexer
  // refuses comes back as a token that says so (`refused`), instead of
  // ending the compile.
  bool tolerant = false;
  bool refused = false;
  // The last token read (not peeked) ended a statement: a Colon or an
  // EndOfLine.
  bool statement_ended = false;
  // Where the string now open began (its opening quote).
  TextPosition string_start;
  // How much of the text the compile has looked at, peeks included: every
  // position below furthest_read, and the text's end when read_to_end. A
  // compile that stopped at an error in the first pass would stop there
  // again over a text changed only beyond what it looked at.
  TextPosition furthest_read;
  bool read_to_end = false;
  // The last token read or peeked: its span and kind.
  TextPosition token_start;
  TextPosition token_end;
  TokenType token_type = TokenType::EndOfLine;
  // The last name or operator read, upper-cased, NUL-terminated.
  std::array<uint8_t, kMaxNameLength + 1> name{};
  uint8_t name_length = 0;

  // Emitter.
  BitAddress bit_pos{image::kProgramStartBit};
  uint8_t data_location = 0;
  // Fields advance bit_pos but write nothing: a diagnosing compile after
  // "EEPROM full", or a second pass after first-pass errors.
  bool emit_off = false;

  // Statements.
  uint8_t gosub_count = 0;
  BitAddress gosub_table_position;
  uint8_t for_depth = 0;
  std::array<ForRecord, image::kMaxForDepth> for_stack{};
  uint16_t debug_count = 0;
  uint16_t debug_write_position = 0;
  bool has_debug = false;

  // A diagnosing compile: where its errors and warnings go, and the FOR
  // loops opened beyond the eight the stack holds (each one an error).
  CompileReport* report = nullptr;
  uint8_t for_overflow = 0;
  // The second pass of a diagnosing compile writes warnings.
  bool warns() const { return report != nullptr && second_pass(); }
};

}  // namespace brimo
