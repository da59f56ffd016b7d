// Any bytes as the text: the compile that goes on after errors begins with
// the error that the compile that stops at the first one ends with (or has
// no error and the same image), and every span it gives lies in the text.
#include <cstdlib>
#include <memory>

#include "compiler/compile_program.hh"
#include "compiler/diagnostics.hh"
#include "editor/text_buffer.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto text = std::make_unique<brimo::TextBuffer>();
  static auto strict = std::make_unique<brimo::Compiler>();
  static auto diagnosing = std::make_unique<brimo::Compiler>();
  static brimo::CompileOutcome outcome;
  static const brimo::CaseTables cases = brimo::case_tables_for(437);
  if (size >= brimo::kMaxText) size = brimo::kMaxText - 1;
  text->assign(data, uint16_t(size));
  brimo::compile(*text, cases, *diagnosing, {}, outcome);
  try {
    const brimo::CompileResult& r = brimo::compile_program(*text, cases, *strict);
    if (!outcome.ok() || r.image != diagnosing->result.image) std::abort();
  } catch (const brimo::CompileError& e) {
    const brimo::Diagnostic* d = outcome.first();
    if (!d || d->severity != brimo::Severity::Error || d->message != e.message ||
        d->span.start != e.token_start)
      std::abort();
  }
  for (const brimo::Diagnostic& d : outcome.diagnostics) {
    if (d.span.end.value() > size || d.span.start > d.span.end || d.span.line == 0) std::abort();
    for (const brimo::DiagnosticNote& n : d.notes)
      if (n.span.end.value() > size || n.span.start > n.span.end) std::abort();
  }
  for (const brimo::ProgramSymbol& s : outcome.symbols)
    for (const brimo::SourceSpan& u : s.uses)
      if (u.end.value() > size || u.start > u.end) std::abort();
  return 0;
}
