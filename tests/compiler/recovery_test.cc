// The compile that goes on after errors against the one that stops at the
// first (Alt-R's): over random programs it finds no error where Alt-R finds
// none and makes the same image, and over the same programs broken at
// random places its first diagnostic is exactly the error Alt-R shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "compiler/diagnostics.hh"
#include "fixtures/compiler_fixture.hh"
#include "fixtures/program_generator.hh"

namespace brimo {
namespace {

struct Both : testing::CompilerFixture {
  // Compiles the source both ways and compares what each says.
  void compare(const std::string& source) {
    SCOPED_TRACE("source:\n" + source);
    std::optional<CompileError> stopped;
    CompileResult strict;
    try {
      strict = compile(source);
    } catch (const CompileError& e) {
      stopped = e;
    }
    brimo::compile(*text, cases, *diagnosing, {}, outcome);
    if (!stopped) {
      ++clean;
      ASSERT_TRUE(outcome.ok()) << outcome.first()->message;
      // Warnings never change the image.
      const CompileResult& r = diagnosing->result;
      EXPECT_EQ(r.image, strict.image);
      EXPECT_EQ(r.program_bits, strict.program_bits);
      EXPECT_EQ(r.debug.store, strict.debug.store);
      EXPECT_EQ(r.debug.entry_count, strict.debug.entry_count);
      EXPECT_EQ(r.has_debug, strict.has_debug);
      return;
    }
    ++broken;
    ASSERT_FALSE(outcome.ok());
    const Diagnostic& d = *outcome.first();
    ASSERT_EQ(d.severity, Severity::Error);
    EXPECT_EQ(d.message, stopped->message);
    EXPECT_EQ(box_width(d.error), stopped->width);
    EXPECT_EQ(d.span.start, stopped->token_start);
    // What Alt-R selects: up to the text's end, nothing for an empty span.
    const uint32_t end =
        stopped->token_end == stopped->token_start - 1
            ? stopped->token_start.value()
            : std::min<uint32_t>(uint32_t(stopped->token_end.value()) + 1, text->text_length());
    EXPECT_EQ(d.span.end.value(), end);
    if (outcome.errors > 1) ++several;
  }

  std::unique_ptr<Compiler> diagnosing = std::make_unique<Compiler>();
  CompileOutcome outcome;
  int clean = 0, broken = 0, several = 0;
};

TEST_F(Both, RandomProgramsGiveNoErrorAndTheSameImage) {
  testing::ProgramGenerator generator(20270101);
  for (int i = 0; i < 600 && !HasFailure(); ++i) compare(generator.program());
  // Most of them compile (the rest fill the image).
  EXPECT_GT(clean, 400);
}

// Damage as typing does it: a character deleted, one put in, a word
// replaced by another, in one to four places.
std::string damaged(std::string source, std::mt19937& rng) {
  static const char kMarks[] = ",:()=\"'$%;#<+x5 \n";
  static const char* kWords[] = {"HIGH",   "NEXT",   "FOR", "GOTO",  "B14",   "lab9", "THEN",
                                 "SYMBOL", "EEPROM", "REM", "DEBUG", "70000", "TO"};
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const size_t damage = 1 + pick(4);
  for (size_t k = 0; k < damage && !source.empty(); ++k) {
    const size_t at = pick(source.size());
    switch (pick(3)) {
      case 0:
        source.erase(at, 1);
        break;
      case 1:
        source.insert(at, 1, kMarks[pick(sizeof kMarks - 1)]);
        break;
      default: {
        size_t end = at;
        while (end < source.size() && std::isalnum(static_cast<unsigned char>(source[end]))) ++end;
        source.replace(at, end - at, kWords[pick(std::size(kWords))]);
      }
    }
  }
  return source;
}

TEST_F(Both, BrokenProgramsBeginWithTheErrorAltRShows) {
  testing::ProgramGenerator generator(20270102);
  std::mt19937 rng(7);
  for (int i = 0; i < 3000 && !HasFailure(); ++i) compare(damaged(generator.program(), rng));
  // The damage makes errors, many of them more than one.
  EXPECT_GT(broken, 2000);
  EXPECT_GT(several, 500);
}

}  // namespace
}  // namespace brimo
