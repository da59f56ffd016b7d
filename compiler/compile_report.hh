#pragma once
// What a diagnosing compile gathers while it runs, for the outcome that
// compile() returns: every error (a statement that fails is abandoned and
// the compile goes on at the next one), the warnings of the second pass, the
// program's names with their uses, and what the flow checks need to know of
// each statement. A compile without a report (compile_program, Alt-R) ends
// at its first error as it always did.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_message.hh"
#include "compiler/compile_state.hh"
#include "compiler/diagnostics.hh"
#include "compiler/token.hh"
#include "image/bit_address.hh"
#include "image/instruction_format.hh"
#include "text/text_position.hh"
#include "text/text_view.hh"

namespace brimo {

// Thrown by compile_error in a diagnosing compile, caught by the statement
// loop, which then reads on to the statement's end.
struct StatementAbandoned {};
// Thrown when the outcome holds as many diagnostics as it may.
struct CompileStopped {};

// One statement as the flow checks see it: where its instruction starts in
// the image, what it is and where it may go on.
struct FlowStatement {
  BitAddress bit;
  image::Instruction instruction;
  TextPosition start;  // its first token
  TextPosition last;
  uint16_t first_target = 0;
  uint16_t target_count = 0;
};

class CompileReport {
 public:
  CompileReport(TextView text, const CompileOptions& options, CompileOutcome& outcome);

  // --- errors
  // Records the error at the state's last token (unless it is one that an
  // earlier error explains), then abandons the statement. `asked` is the
  // message as raised, before "Unknown symbol" stood in for it.
  [[noreturn]] void error(const CompileState& state, CompileMessage asked, CompileMessage shown);
  // A note for the next error, when the raiser knows more than the state.
  void note_for_next_error(std::string message, TextPosition start, TextPosition last);
  // A name whose definition failed: later "Unknown symbol" errors for it
  // are the same mistake, and not reported again.
  void forget_name(const uint8_t* name, uint8_t length);
  uint32_t error_count() const { return uint32_t(outcome_.diagnostics.size()); }

  // --- statements
  // The statement loop: the first token of the statement it compiles (an
  // empty token before it is read).
  void statement_start(const Token& first);
  // A statement of the first pass that was abandoned; the second pass skips it.
  void statement_failed(TextPosition begin);
  bool failed_in_first_pass(TextPosition begin);
  void start_second_pass() { next_failed_ = 0; }
  bool first_pass_failed() const { return first_pass_errors_ > 0; }
  void end_first_pass();

  // --- warnings (the second pass only)
  bool wants(Warning warning) const { return !options_.disabled[size_t(warning)]; }
  void warn(Warning warning, TextPosition start, TextPosition last, std::string message);
  // The same, with a note at another place.
  void warn(Warning warning, TextPosition start, TextPosition last, std::string message,
            std::string note, TextPosition note_start, TextPosition note_last);
  // The lexer: a number beyond 16 bits.
  void number_cut(TextPosition start, TextPosition last, uint16_t value);

  // --- names
  void defined(uint16_t record, const uint8_t* name, uint8_t length, SymbolKind kind,
               uint16_t value, TextPosition start, TextPosition last);
  void used(uint16_t record, TextPosition start, TextPosition last);

  // --- flow (the second pass only)
  void flow_statement(BitAddress bit, image::Instruction instruction, TextPosition start,
                      TextPosition last);
  void flow_target(BitAddress target);
  // A label at the start of a statement: what follows it can be reached.
  void flow_label() { dead_ = false; }

  // After the second pass: the checks of the whole program (those of its
  // flow only when it has no errors).
  void check_program(const CompileState& state);
  // Puts the warnings, in text order, behind the errors.
  void finish(const CompileState& state);

  uint32_t line_of(TextPosition p) const;

 private:
  // A new diagnostic; the compile stops when the outcome holds as many as
  // it may.
  Diagnostic diagnostic(Severity severity, std::string_view code, std::string message,
                        TextPosition start, TextPosition last);
  SourceSpan span(TextPosition start, TextPosition last) const;
  // The text from start to last, as written.
  std::string written(TextPosition start, TextPosition last) const;
  void add_hints(const CompileState& state, CompileMessage asked, CompileMessage shown,
                 Diagnostic& d);
  bool forgotten(const uint8_t* name, uint8_t length) const;
  void check_unused();
  void check_open_loops(const CompileState& state);
  void check_gosub_depth();

  const TextView text_;
  const CompileOptions& options_;
  CompileOutcome& outcome_;
  std::vector<Diagnostic> warnings_;
  // The position of every line start, for lines of positions.
  std::vector<TextPosition> line_starts_;

  // The statement being compiled.
  Token first_;
  std::array<uint8_t, kMaxNameLength + 1> first_name_{};
  uint8_t first_name_length_ = 0;
  bool has_pending_note_ = false;
  DiagnosticNote pending_note_;

  std::vector<TextPosition> failed_;  // first-pass statements abandoned, in text order
  size_t next_failed_ = 0;
  uint32_t first_pass_errors_ = 0;
  std::vector<std::string> forgotten_;
  // Errors that follow from an earlier one of the same kind: reported once.
  bool table_full_ = false, debug_full_ = false, eeprom_full_ = false;
  // "Unknown symbol" errors of the first pass, for a hint once the pass is
  // over (a SYMBOL name used above its definition).
  struct UnknownName {
    size_t diagnostic;
    std::string name;
  };
  std::vector<UnknownName> unknown_names_;

  // Program names: outcome_.symbols, and the store record of each.
  std::vector<uint16_t> records_;

  std::vector<FlowStatement> flow_;
  std::vector<BitAddress> targets_;
  // Since the last GOTO, RETURN or END with no label after it; warned of
  // at its first statement.
  bool dead_ = false;
  bool dead_warned_ = false;
  size_t jump_statement_ = 0;
};

}  // namespace brimo
