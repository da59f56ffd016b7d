#include "compiler/lexer.hh"

#include <algorithm>
#include <cstring>

#include "compiler/compile_error.hh"
#include "compiler/compile_report.hh"

namespace brimo {

namespace {

constexpr uint8_t kQuote = '"';
constexpr uint8_t kApostrophe = '\'';

bool is_blank(uint8_t ch) {
  return ch == ' ' || ch == '\t';
}
bool is_digit(uint8_t ch) {
  return ch >= '0' && ch <= '9';
}

// Reading at the end of the text gives 0, like a line separator, and sets
// end_of_text; the position then no longer moves.
uint8_t read_char(CompileState& s, const TextView& text) {
  if (s.position >= text.text_end()) {
    s.end_of_text = true;
    s.read_to_end = true;
    return 0;
  }
  if (s.position >= s.furthest_read) s.furthest_read = s.position + 1;
  return text.char_at(s.position++);
}

void put_back(CompileState& s) {
  if (!s.end_of_text) --s.position;
}

// Reads up to and including the line separator, or to the end of the text,
// as read_char would one character at a time: a search of each run of the
// text, since comments can fill a whole text.
void read_past_line_end(CompileState& s, const TextView& text) {
  const TextPosition text_end = text.text_end();
  while (s.position < text_end) {
    const std::span<const uint8_t> run = text.run_from(s.position);
    const void* hit = std::memchr(run.data(), kSeparator, run.size());
    if (hit) {
      s.position += int(static_cast<const uint8_t*>(hit) - run.data());
      (void)read_char(s, text);
      return;
    }
    s.position += int(run.size());
    s.furthest_read = std::max(s.furthest_read, s.position);
  }
  (void)read_char(s, text);
}

Token finish(CompileState& s, Token token) {
  s.token_start = token.start;
  s.token_end = token.end;
  s.token_type = token.type;
  s.statement_ended = token.ends_statement();
  return token;
}

// A token the lexer refuses; the statement does not end at it.
[[noreturn]] void refuse(CompileState& s, const Token& token, CompileMessage message) {
  finish(s, token);
  s.statement_ended = false;
  compile_error(s, message);
}

bool look_up(const Compiler& c, Token& token, SymbolValue& found) {
  const CompileState& s = c.state;
  if (!c.symbols.find(s.name.data(), s.name_length, found)) return false;
  token.type = found.type;
  token.value = found.value;
  return true;
}
bool look_up(const Compiler& c, Token& token) {
  SymbolValue found;
  return look_up(c, token, found);
}

void set_name_length(CompileState& s, uint8_t length) {
  s.name_length = length;
  s.name[length] = 0;
}

Token read_number(Compiler& c, Token token, uint8_t radix) {
  CompileState& s = c.state;
  uint16_t value = 0;
  bool cut = false;
  for (;;) {
    uint8_t ch = read_char(s, c.text);
    auto digit = c.cases->is_hex_digit(ch);
    if (!digit || *digit >= radix) {
      put_back(s);
      break;
    }
    const uint32_t wide = uint32_t(value) * radix + *digit;
    cut = cut || wide > 0xFFFF;
    value = uint16_t(wide);
  }
  token.type = TokenType::Constant;
  token.value = value;
  token.end = s.position - 1;
  if (cut && s.warns() && !s.tolerant) s.report->number_cut(token.start, token.end, value);
  return finish(s, token);
}

// A name too long to be one, read to its end as one refused token. Its
// characters are scanned run by run: a line can be one name 65,534
// characters long.
Token refused_name(Compiler& c, Token token, uint8_t length) {
  CompileState& s = c.state;
  const TextPosition text_end = c.text.text_end();
  while (s.position < text_end) {
    const std::span<const uint8_t> run = c.text.run_from(s.position);
    size_t n = 0;
    while (n < run.size() && c.cases->is_word_char(run[n]).is_word) ++n;
    s.position += int(n);
    if (n < run.size()) break;
  }
  // What the compile looked at: the character after the name, or the end.
  (void)read_char(s, c.text);
  put_back(s);
  set_name_length(s, length);
  s.refused = true;
  token.type = TokenType::UndefinedName;
  token.end = s.position - 1;
  return finish(s, token);
}

Token read_name(Compiler& c, Token token, uint8_t first) {
  CompileState& s = c.state;
  s.name[0] = first;
  uint8_t length = 1;
  for (;;) {
    WordChar w = c.cases->is_word_char(read_char(s, c.text));
    if (!w.is_word) {
      put_back(s);
      break;
    }
    if (length == kMaxNameLength) {
      if (s.tolerant) return refused_name(c, token, length);
      set_name_length(s, length);
      token.end = token.start + kMaxNameLength - 1;
      refuse(s, token, CompileMessage::SymbolTooLong);
    }
    s.name[length++] = w.ch;
  }
  set_name_length(s, length);
  token.end = token.start + length - 1;
  SymbolValue found;
  if (!look_up(c, token, found)) {
    token.type = TokenType::UndefinedName;
  } else if (found.program_name && s.report && s.second_pass()) {
    s.report->used(found.record, token.start, token.end);
  }
  return finish(s, token);
}

Token read_operator(Compiler& c, Token token, uint8_t first) {
  CompileState& s = c.state;
  s.name[0] = first;
  uint8_t second;
  do {
    second = read_char(s, c.text);
  } while (is_blank(second));
  if (second == kSeparator) {
    put_back(s);
  } else {
    s.name[1] = second;
    set_name_length(s, 2);
    if (look_up(c, token)) {
      token.end = s.position - 1;
      return finish(s, token);
    }
    put_back(s);
  }
  set_name_length(s, 1);
  if (!look_up(c, token)) {
    if (s.tolerant) {
      s.refused = true;
      token.type = TokenType::UndefinedName;
      return finish(s, token);
    }
    refuse(s, token, CompileMessage::UnrecognizedCharacter);
  }
  return finish(s, token);
}

}  // namespace

Token next_token(Compiler& c) {
  CompileState& s = c.state;
  const TextView& text = c.text;
  set_name_length(s, 0);
  s.refused = false;
  Token token;
  for (;;) {
    token.start = token.end = s.position;
    if (s.after_string_char) {
      s.after_string_char = false;
      uint8_t next = read_char(s, text);
      put_back(s);
      if (next != kQuote) {
        // The comma between two string characters spans nothing.
        token.type = TokenType::Comma;
        token.end = token.start - 1;
        return finish(s, token);
      }
    }
    uint8_t ch = read_char(s, text);
    if (ch == kSeparator) {
      token.type = TokenType::EndOfLine;
      return finish(s, token);
    }
    if (ch == kQuote) {
      s.in_string = !s.in_string;
      if (s.in_string) s.string_start = token.start;
      continue;
    }
    if (s.in_string) {
      s.after_string_char = true;
      token.type = TokenType::Constant;
      token.value = ch;
      return finish(s, token);
    }
    if (is_blank(ch)) continue;
    if (ch == kApostrophe) {
      read_past_line_end(s, text);
      token.type = TokenType::EndOfLine;
      return finish(s, token);
    }
    if (is_digit(ch)) {
      put_back(s);
      return read_number(c, token, 10);
    }
    if (!s.debug_mode && ch == '$') return read_number(c, token, 16);
    if (!s.debug_mode && ch == '%') return read_number(c, token, 2);
    WordChar w = c.cases->is_word_char(ch);
    if (w.is_word) return read_name(c, token, w.ch);
    return read_operator(c, token, ch);
  }
}

Token peek_token(Compiler& c) {
  CompileState& s = c.state;
  const TextPosition position = s.position;
  const bool in_string = s.in_string, after_string_char = s.after_string_char;
  const bool debug_mode = s.debug_mode, end_of_text = s.end_of_text;
  const bool statement_ended = s.statement_ended;
  const TextPosition string_start = s.string_start;
  Token token = next_token(c);
  s.statement_ended = statement_ended;
  s.string_start = string_start;
  s.position = position;
  s.in_string = in_string;
  s.after_string_char = after_string_char;
  s.debug_mode = debug_mode;
  s.end_of_text = end_of_text;
  return token;
}

void skip_line(Compiler& c) {
  read_past_line_end(c.state, c.text);
}

}  // namespace brimo
