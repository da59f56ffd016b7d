#pragma once
// Assist mode's compiler: after each change to the text it compiles the
// whole text (both passes, with a compiler of its own, so that nothing the
// run command and the Pot tool keep is touched) for the menu line's note,
// and marks the syntax roles of the lines in view. Alt-H turns the mode on
// and off and keeps the choice in the settings.
#include <cstdint>
#include <memory>

#include "compiler/compiler.hh"
#include "editor/assist.hh"
#include "text/case_tables.hh"

namespace brimo {

class CompilerAssist final : public AssistSource {
 public:
  explicit CompilerAssist(const CaseTables& cases);
  void describe(TextBuffer& text, uint16_t top_line, uint16_t rows, Assist& assist) override;
  // How many compiles it has run.
  uint32_t compiles() const { return compiles_; }

 private:
  void compile(const TextBuffer& text, AssistNote& note);
  void mark_error(const TextBuffer& text, SyntaxRole* roles) const;

  const CaseTables& cases_;
  std::unique_ptr<Compiler> compiler_;
  // The text revision that the last compile read.
  bool compiled_ = false;
  uint32_t compiled_revision_ = 0;
  uint32_t compiles_ = 0;
  // The first error's span; empty (end = start - 1) for the comma between
  // two string characters.
  bool error_ = false;
  uint16_t error_start_ = 0;
  uint16_t error_end_ = 0;
  // An error of the first pass, and what that compile looked at: a change
  // beyond it leaves the error as it is, with no need to compile again.
  bool first_pass_error_ = false;
  uint16_t error_read_through_ = 0;
  bool error_read_to_end_ = false;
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
};

struct Program;
// Alt-H: assist mode on or off; the choice is saved in the settings.
void assist_command(Program& program);

}  // namespace brimo
