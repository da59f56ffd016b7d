#pragma once
// Assist mode's compiler: after each change to the text it compiles the
// whole text (both passes, with a compiler of its own, so that nothing the
// run command and the Pot tool keep is touched) for the menu line's note and
// the marks of every error and warning, and marks the syntax roles of the
// lines in view. Alt-H turns the mode on and off and keeps the choice in the
// settings.
#include <cstdint>
#include <memory>

#include "compiler/compiler.hh"
#include "compiler/diagnostics.hh"
#include "editor/assist.hh"
#include "editor/line_counter.hh"
#include "text/case_tables.hh"

namespace brimo {

class CompilerAssist final : public AssistSource {
 public:
  explicit CompilerAssist(const CaseTables& cases);
  void describe(TextBuffer& text, uint16_t top_line, uint16_t rows, uint16_t cursor,
                Assist& assist) override;
  // How many compiles it has run.
  uint32_t compiles() const { return compiles_; }
  // What the last compile found.
  const CompileOutcome& outcome() const { return outcome_; }

 private:
  void compile(const TextBuffer& text, AssistNote& note);
  void mark_diagnostics(const TextBuffer& text, SyntaxRole* roles) const;

  const CaseTables& cases_;
  std::unique_ptr<Compiler> compiler_;
  CompileOptions options_;
  CompileOutcome outcome_;
  // The text revision that the last compile read.
  bool compiled_ = false;
  uint32_t compiled_revision_ = 0;
  uint32_t compiles_ = 0;
  // Whether a string is open at a line start, for every line start up to
  // known_through_: a line's roles depend on nothing else before it, so the
  // lines in view are marked from the nearest of these.
  std::unique_ptr<bool[]> in_string_;
  uint16_t known_through_ = 0;
  // The lines last marked, so that a redraw with the same text and view
  // marks nothing.
  bool marked_ = false;
  uint16_t marked_top_ = 0;
  uint16_t marked_rows_ = 0;
  LineCounter lines_;
};

struct Program;
// Alt-H: assist mode on or off; the choice is saved in the settings.
void assist_command(Program& program);

}  // namespace brimo
