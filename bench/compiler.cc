// Compiling a maximal source: 65,535 characters of statements and comments,
// as many statements as the image holds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "compiler/compile_program.hh"

namespace {

std::string maximal_source() {
  std::string s = "SYMBOL led = 5\rSYMBOL count = B2\r";
  for (int i = 0; s.size() < 3000; ++i) {
    s += "loop" + std::to_string(i) + ": HIGH led : PAUSE 1000 ' switch on\r";
    s += "LOW led : TOGGLE PIN3 ' and off again\r";
    s += "REM a comment line with several words in it\r";
  }
  while (s.size() < 65535 - 90) {
    s += "' filler comment: the rest of the text is remarks that the lexer skips\r";
  }
  s += "REM end";
  s.resize(65535, ' ');
  return s;
}

void BM_CompileMaximalSource(benchmark::State& state) {
  auto text = std::make_unique<brimo::TextBuffer>();
  auto compiler = std::make_unique<brimo::Compiler>();
  const brimo::CaseTables cases = brimo::case_tables_for(437);
  const std::string source = maximal_source();
  for (size_t i = 0; i < source.size(); ++i) text->storage()[i] = uint8_t(source[i]);
  text->text_length = uint16_t(source.size());
  text->from_disk_form(false);
  for (auto _ : state) {
    const brimo::CompileResult& r = brimo::compile_program(*text, cases, *compiler);
    benchmark::DoNotOptimize(r.image[0]);
  }
  state.counters["chars"] = text->text_length;
}
BENCHMARK(BM_CompileMaximalSource)->Unit(benchmark::kMicrosecond);

}  // namespace
