#include "app/assist_mode.hh"

#include <algorithm>

#include "app/program.hh"
#include "app/settings.hh"
#include "compiler/compile_program.hh"
#include "compiler/syntax_marks.hh"

namespace brimo {

namespace {

// The line of a position, counted from 1.
uint32_t line_of(const TextBuffer& text, uint16_t p) {
  uint32_t line = 1;
  for (uint16_t start = text.line_start(p); start > 0; start = text.line_start(uint16_t(start - 1)))
    ++line;
  return line;
}

}  // namespace

CompilerAssist::CompilerAssist(const CaseTables& cases)
    : cases_(cases), compiler_(std::make_unique<Compiler>()), in_string_(new bool[65536]()) {}

void CompilerAssist::compile(const TextBuffer& text, AssistNote& note) {
  ++compiles_;
  try {
    const EepromUse use = eeprom_use(compile_program(text, cases_, *compiler_));
    error_ = false;
    note = AssistNote{
        AssistNote::Kind::EepromUse, {}, 0, use.program_bytes, use.data_bytes, use.free_bytes};
  } catch (const CompileError& e) {
    const CompileState& state = compiler_->state;
    error_ = true;
    error_start_ = e.token_start.value();
    error_end_ = e.token_end.value();
    first_pass_error_ = !state.second_pass();
    error_read_through_ = state.furthest_read.value();
    error_read_to_end_ = state.read_to_end;
    note = AssistNote{AssistNote::Kind::Error, e.message, line_of(text, error_start_), 0, 0, 0};
  }
}

void CompilerAssist::mark_error(const TextBuffer& text, SyntaxRole* roles) const {
  if (!error_) return;
  // The end of the text has a cell too (an error there is on its EndOfLine).
  const uint32_t last = std::min<uint32_t>(error_end_, text.text_length());
  for (uint32_t q = error_start_; q <= last; ++q) roles[q] = SyntaxRole::Error;
}

void CompilerAssist::describe(TextBuffer& text, uint16_t top_line, uint16_t rows, Assist& assist) {
  if (!compiled_ || text.revision() != compiled_revision_) {
    // The string states at line starts before the first change still hold.
    const uint16_t changed_from = text.change_mark();
    known_through_ = std::min(known_through_, changed_from);
    text.clear_change_mark();
    const bool same_error = compiled_ && error_ && first_pass_error_ && !error_read_to_end_ &&
                            changed_from >= error_read_through_;
    if (!same_error) compile(text, assist.note);
    compiled_ = true;
    compiled_revision_ = text.revision();
    marked_ = false;
  }
  if (marked_ && marked_top_ == top_line && marked_rows_ == rows) return;

  // From the nearest line start at or above the view whose state is known.
  uint16_t p = top_line <= known_through_ ? top_line : text.line_start(known_through_);
  bool in_string = in_string_[p];
  SyntaxRole* roles = assist.roles.get();
  uint32_t rows_left = rows;
  while (rows_left > 0) {
    const bool in_view = p >= top_line;
    const LineMarks line = mark_line(*compiler_, text, cases_, TextPosition(p), in_string, roles);
    if (line.last) break;
    p = line.next_line.value();
    in_string = line.in_string;
    in_string_[p] = in_string;
    known_through_ = std::max(known_through_, p);
    if (in_view) --rows_left;
  }
  mark_error(text, roles);
  marked_ = true;
  marked_top_ = top_line;
  marked_rows_ = rows;
}

void assist_command(Program& program) {
  Assist& assist = program.editor.assist;
  assist.on = !assist.on;
  Settings settings;
  settings.assist = assist.on;
  save_settings(program.host.settings(), settings);
}

}  // namespace brimo
