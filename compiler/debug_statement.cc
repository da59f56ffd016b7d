#include "compiler/debug_statement.hh"

#include "compiler/compile_error.hh"
#include "compiler/fields.hh"
#include "compiler/lexer.hh"
#include "compiler/program_image.hh"

namespace brimo {

namespace {

using Message = CompileMessage;
using T = TokenType;
namespace descriptor = image::descriptor;

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kQuote = '"';

void put_byte(Compiler& c, uint8_t byte) {
  CompileState& s = c.state;
  if (s.debug_write_position >= DebugTable::kStoreBytes) compile_error(s, Message::DebugBufferFull);
  c.result.debug.store[s.debug_write_position++] = byte;
}

void put_word(Compiler& c, uint16_t offset, uint16_t value) {
  c.result.debug.store[offset] = uint8_t(value);
  c.result.debug.store[offset + 1] = uint8_t(value >> 8);
}

// A variable item: its value with the format's leading character, named
// ("NAME = value ") unless a # preceded it.
void variable_item(Compiler& c, bool named, uint16_t format_value) {
  const uint8_t code = uint8_t(expect(c, T::Variable, Message::ExpectedVariable).value);
  const auto format = image::DebugFormat(format_value & 0xFF);
  const uint8_t lead = uint8_t(format_value >> 8);
  const bool character = format == image::DebugFormat::Character;
  if (named) {
    const CompileState& s = c.state;
    put_byte(c, descriptor::NamedItem);
    for (uint8_t i = 0; i < s.name_length; ++i) put_byte(c, s.name[i]);
    put_byte(c, kBlank);
    put_byte(c, '=');
    put_byte(c, kBlank);
    if (character) put_byte(c, kQuote);
  }
  if (lead != 0) put_byte(c, lead);
  put_byte(c, descriptor::Value);
  put_byte(c, code);
  put_byte(c, uint8_t(format));
  if (character && named) put_byte(c, kQuote);
  if (!character || named) put_byte(c, kBlank);
}

void item(Compiler& c) {
  Token t = peek_token(c);
  switch (t.type) {
    case T::Variable:
      variable_item(c, true, 0);
      return;
    case T::DebugFormat:
      next_token(c);
      variable_item(c, true, t.value);
      return;
    case T::Hash: {
      next_token(c);
      Token f = peek_token(c);
      uint16_t format = 0;
      if (f.is(T::DebugFormat)) {
        next_token(c);
        format = f.value;
      }
      variable_item(c, false, format);
      return;
    }
    case T::Constant:
      next_token(c);
      // Only the characters of a string are text; numbers are not.
      if (!c.state.after_string_char) compile_error(c.state, Message::ExpectedDebugItem);
      if (t.value < 32) compile_error(c.state, Message::IllegalTextCharacter);
      put_byte(c, uint8_t(t.value));
      return;
    case T::DebugCommand:
      next_token(c);
      put_byte(c, uint8_t(t.value));
      return;
    default:
      next_token(c);
      compile_error(c.state, Message::ExpectedDebugItem);
  }
}

}  // namespace

void debug_statement(Compiler& c) {
  CompileState& s = c.state;
  const BitAddress key = s.bit_pos + image::kAddressBits;
  emit_address(c, key);
  s.debug_mode = true;
  s.has_debug = true;
  if (!s.second_pass()) {
    // The entry now, its descriptor in the second pass. Every DEBUG takes 16
    // image bits, so at most 126 entries: they always fit in the store.
    put_word(c, s.debug_write_position, key.value());
    put_word(c, uint16_t(s.debug_write_position + 2), 0);
    s.debug_write_position = uint16_t(s.debug_write_position + 4);
    while (!peek_token(c).ends_statement()) next_token(c);
  } else {
    put_word(c, uint16_t(s.debug_count * 4 + 2), s.debug_write_position);
    for (;;) {
      item(c);
      Token n = peek_token(c);
      if (n.ends_statement()) break;
      if (!n.is(T::Comma)) compile_error(s, Message::ExpectedCommaOrEnd);
      next_token(c);
    }
    put_byte(c, descriptor::End);
  }
  ++s.debug_count;
  s.debug_mode = false;
}

}  // namespace brimo
