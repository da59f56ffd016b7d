// Compiling a maximal source: 65,535 characters of statements and comments,
// as many statements as the image holds; and the same sources, and ones full
// of warnings and of errors, with every diagnostic (the compile of assist
// mode and brimoc build), which stays under 2 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "compiler/compile_program.hh"
#include "compiler/diagnostics.hh"
#include "editor/text_buffer.hh"
#include "largest_sources.hh"

namespace {

using brimo::bench::dense_source;
using brimo::bench::maximal_source;

// A warning or two in every statement, as many as a compile counts: pins
// beyond 7, cut constants, loops that never end, labels nothing uses, and
// EEPROM bytes too big for a byte to the end of the text.
std::string warning_source() {
  std::string s = "SYMBOL led = 9\r";
  for (int i = 0; i < 12; ++i) {
    s += 'l';
    s += std::to_string(i);
    s += ": HIGH led : PAUSE 70000 : B0 = 300\rFOR B1 = 1 TO 300\rNEXT\r";
  }
  while (s.size() < 65535 - 40) s += "EEPROM 0, (300, 301, 302, 303)\r";
  return s;
}

// Errors on every line, far more than a compile counts.
std::string error_source() {
  std::string s;
  while (s.size() < 65535 - 40) s += "x = 5\rHIGH 1 LOW 2\rPRINT \"hi\"\r";
  return s;
}

// Text, compiler and case tables are set up once, outside the timed loop. The source must compile,
// as a CompileError is not caught here.
void compile_source(benchmark::State& state, const std::string& source) {
  auto text = std::make_unique<brimo::TextBuffer>();
  auto compiler = std::make_unique<brimo::Compiler>();
  const brimo::CaseTables cases = brimo::case_tables_for(437);
  std::string file_bytes = source;
  // The length is passed in 16 bits, so a source may have at most 65,535 characters; 65,536 would
  // wrap to 0.
  text->load_disk_form(reinterpret_cast<uint8_t*>(file_bytes.data()), uint16_t(file_bytes.size()));
  for (auto _ : state) {
    const brimo::CompileResult& r = brimo::compile_program(*text, cases, *compiler);
    benchmark::DoNotOptimize(r.image[0]);
  }
  state.counters["chars"] = text->text_length();
}

void BM_CompileMaximalSource(benchmark::State& state) {
  compile_source(state, maximal_source());
}
BENCHMARK(BM_CompileMaximalSource)->Unit(benchmark::kMicrosecond);

// Sets the cost of tokens against the run above, where nearly everything after the first 3,000
// characters is remarks.
void BM_CompileDenseDirectives(benchmark::State& state) {
  compile_source(state, dense_source());
}
BENCHMARK(BM_CompileDenseDirectives)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

void diagnose_source(benchmark::State& state, const std::string& source) {
  auto text = std::make_unique<brimo::TextBuffer>();
  auto compiler = std::make_unique<brimo::Compiler>();
  const brimo::CaseTables cases = brimo::case_tables_for(437);
  std::string file_bytes = source;
  text->load_disk_form(reinterpret_cast<uint8_t*>(file_bytes.data()), uint16_t(file_bytes.size()));
  brimo::CompileOutcome outcome;
  for (auto _ : state) {
    brimo::compile(*text, cases, *compiler, {}, outcome);
    benchmark::DoNotOptimize(outcome.diagnostics.size());
  }
  state.counters["chars"] = text->text_length();
  state.counters["errors"] = outcome.errors;
  state.counters["warnings"] = outcome.warnings;
}

void BM_DiagnoseMaximalSource(benchmark::State& state) {
  diagnose_source(state, maximal_source());
}
BENCHMARK(BM_DiagnoseMaximalSource)->Unit(benchmark::kMicrosecond);

void BM_DiagnoseDenseDirectives(benchmark::State& state) {
  diagnose_source(state, dense_source());
}
BENCHMARK(BM_DiagnoseDenseDirectives)->Unit(benchmark::kMicrosecond);

void BM_DiagnoseWarnings(benchmark::State& state) {
  diagnose_source(state, warning_source());
}
BENCHMARK(BM_DiagnoseWarnings)->Unit(benchmark::kMicrosecond);

void BM_DiagnoseErrors(benchmark::State& state) {
  diagnose_source(state, error_source());
}
BENCHMARK(BM_DiagnoseErrors)->Unit(benchmark::kMicrosecond);

}  // namespace
