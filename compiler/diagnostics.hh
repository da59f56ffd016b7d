#pragma once
// The compile that says everything it finds, for every caller that shows
// more than the first error: assist mode, brimoc build and the language
// server. It returns plain values: the diagnostics (errors, which recover at
// the next statement, and warnings about the learner's pitfalls, each with a
// short stable code, its message, its span and hints as notes) and the
// program's own names (labels and SYMBOL names, each with where it is
// defined and where it is used). Alt-R keeps compile_program, which stops at
// the first error; the first error here is always that one.
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_message.hh"
#include "compiler/compiler.hh"
#include "text/case_tables.hh"
#include "text/text_position.hh"
#include "text/text_view.hh"

namespace brimo {

enum class Severity : uint8_t { Error, Warning };

// The warnings, each with its code (warning_code): what the compiler accepts
// but the module then does otherwise than the text seems to say.
enum class Warning : uint8_t {
  PinRange,        // "pin-range": a pin number above 7
  ConstantCut,     // "constant-cut": a constant cut to fit its field
  ForWithoutNext,  // "for-without-next": a FOR that no NEXT closes
  ForVariable,     // "for-variable": a FOR inside another that counts the same RAM
  ForBound,        // "for-bound": a FOR bound the loop variable never reaches, or never leaves
  UnusedLabel,     // "unused-label"
  UnusedSymbol,    // "unused-symbol"
  Unreachable,     // "unreachable": statements after GOTO, RETURN or END with no label between
  GosubDepth,      // "gosub-depth": GOSUBs nested deeper than the module's return stack
};
inline constexpr int kWarningCount = int(Warning::GosubDepth) + 1;

std::string_view warning_code(Warning warning);
std::optional<Warning> warning_from_code(std::string_view code);
// An error's code is error_code (compile_message.hh) of its message.

// Where a diagnostic, a note or a name stands: the characters from `start`
// up to, not including, `end` (as Alt-R selects them: empty for the comma
// between two string characters and for the end of the text), and the line
// and column of `start`, both from 1, a column counting characters (a TAB
// is one).
struct SourceSpan {
  TextPosition start;
  TextPosition end;
  uint32_t line = 0;
  uint32_t column = 0;
};

// A hint beside a message, or a place that the message refers to.
struct DiagnosticNote {
  std::string message;
  SourceSpan span;
};

struct Diagnostic {
  Severity severity = Severity::Error;
  std::string_view code;  // short and stable; static storage
  std::string message;    // an error's exactly as its box shows it
  SourceSpan span;
  std::vector<DiagnosticNote> notes;
  // Which message an error is (its box is message_text's length + 8 wide),
  // which warning a warning is.
  CompileMessage error = CompileMessage::ExpectedStatement;
  Warning warning = Warning::PinRange;
};

enum class SymbolKind : uint8_t {
  Label,          // value: its bit address in the image
  ConstantAlias,  // SYMBOL name = constant; value: the constant
  VariableAlias,  // SYMBOL name = variable; value: its VariableCode
};

struct ProgramSymbol {
  std::string name;  // upper-cased, as the compiler looks it up
  SymbolKind kind = SymbolKind::Label;
  uint16_t value = 0;
  SourceSpan definition;
  std::vector<SourceSpan> uses;  // in text order
};

struct CompileOptions {
  // Warnings not looked for.
  std::bitset<kWarningCount> disabled;
  // The compile stops when it has found this many diagnostics.
  uint32_t max_diagnostics = 500;
};

struct CompileOutcome {
  // The errors first, in the order the two passes find them (so the first
  // is the error Alt-R shows), then the warnings in text order.
  std::vector<Diagnostic> diagnostics;
  // Labels and SYMBOL names in the order they were defined.
  std::vector<ProgramSymbol> symbols;
  uint32_t errors = 0;
  uint32_t warnings = 0;
  // The compile stopped at max_diagnostics; more may follow.
  bool capped = false;
  // How much of the text the compile looked at: every position below
  // read_through, and the text's end when read_to_end. A capped compile
  // gives the same outcome for a text changed only beyond that.
  TextPosition read_through;
  bool read_to_end = false;

  bool ok() const { return errors == 0; }
  const Diagnostic* first() const { return diagnostics.empty() ? nullptr : &diagnostics.front(); }
  // Empties the outcome, keeping its storage for the next compile.
  void clear();
};

// Compiles the whole text. Without errors compiler.result holds the image
// exactly as compile_program makes it (warnings never change it); with
// errors the records are left as far as they were written.
void compile(TextView text, const CaseTables& cases, Compiler& compiler,
             const CompileOptions& options, CompileOutcome& outcome);
inline CompileOutcome compile(TextView text, const CaseTables& cases, Compiler& compiler,
                              const CompileOptions& options = {}) {
  CompileOutcome outcome;
  compile(text, cases, compiler, options, outcome);
  return outcome;
}

}  // namespace brimo
