#pragma once
// Compiling source written as a C++ string: "\n" stands for a line end, as
// the editor holds it after loading a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "compiler/compile_program.hh"
#include "compiler/compiler.hh"
#include "console/case_tables.hh"
#include "editor/text_buffer.hh"

namespace brimo::testing {

// Loads the text as a file load would: the bytes (each "\n" as a CR), then
// the edit form.
inline void load_text(TextBuffer& text, std::string_view source) {
  std::string bytes(source);
  std::replace(bytes.begin(), bytes.end(), '\n', '\r');
  text.load_disk_form(reinterpret_cast<uint8_t*>(bytes.data()), uint16_t(bytes.size()));
}

// "0101..." for count bits of the image from a bit address on.
inline std::string image_bits(const CompileResult& result, int from, int count) {
  std::string bits;
  for (int b = from; b < from + count; ++b)
    bits += (result.image[b / 8] >> (7 - b % 8)) & 1 ? '1' : '0';
  return bits;
}

// Drops the blanks that group the digits of an expected bit string.
inline std::string packed(std::string_view spaced) {
  std::string bits;
  for (char c : spaced) {
    if (c != ' ') bits += c;
  }
  return bits;
}

// A source, the message its compile fails with, and the text the error
// selects ("\n" where it selects a line end).
struct ErrorCase {
  const char* source;
  const char* message;
  const char* selected;
};

struct CompilerFixture : ::testing::Test {
  const CompileResult& compile(std::string_view source) {
    load_text(*text, source);
    return compile_program(*text, cases, *compiler);
  }
  // The error the source fails with; a clean compile fails the test.
  CompileError error(std::string_view source) {
    try {
      compile(source);
    } catch (const CompileError& e) {
      return e;
    }
    ADD_FAILURE() << "compiled cleanly: " << source;
    return CompileError{"", 0, 0, 0};
  }
  // The text the error's span selects.
  std::string selected(const CompileError& e) {
    std::string s;
    for (int p = e.token_start; p <= e.token_end && p < text->text_length(); ++p)
      s += char(text->char_at(uint16_t(p)));
    return s;
  }
  // Each source fails with its message, in a box as wide as the message and
  // its prefix, selecting its text.
  void expect_errors(std::span<const ErrorCase> cases) {
    for (const ErrorCase& c : cases) {
      SCOPED_TRACE(c.source);
      CompileError e = error(c.source);
      EXPECT_EQ(e.message, c.message);
      EXPECT_EQ(e.width, e.message.size() + 8);
      std::string got = selected(e);
      for (char& ch : got) {
        if (ch == '\0') ch = '\n';
      }
      EXPECT_EQ(got, c.selected);
    }
  }
  // The program's bits from bit 19 up to, not including, the final END.
  std::string program(std::string_view source) {
    const CompileResult& r = compile(source);
    uint16_t table = uint16_t((r.image[1] << 3) | (r.image[2] >> 5));
    return image_bits(r, 19, table - 19 - 5);
  }

  std::unique_ptr<TextBuffer> text = std::make_unique<TextBuffer>();
  std::unique_ptr<Compiler> compiler = std::make_unique<Compiler>();
  CaseTables cases = case_tables_for(437);
};

}  // namespace brimo::testing
