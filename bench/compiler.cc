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
using brimo::bench::error_source;
using brimo::bench::maximal_source;
using brimo::bench::warning_source;

void compile_source(benchmark::State& state, const std::string& source) {
  auto text = std::make_unique<brimo::TextBuffer>();
  auto compiler = std::make_unique<brimo::Compiler>();
  const brimo::CaseTables cases = brimo::case_tables_for(437);
  std::string file_bytes = source;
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
