#include "app/assist_mode.hh"

#include <algorithm>

#include "app/program.hh"
#include "app/settings.hh"
#include "compiler/syntax_marks.hh"

namespace brimo {

CompilerAssist::CompilerAssist(const CaseTables& cases)
    : cases_(cases), compiler_(std::make_unique<Compiler>()), in_string_(new bool[65536]()) {}

void CompilerAssist::compile(const TextBuffer& text, AssistNote& note) {
  ++compiles_;
  brimo::compile(text, cases_, *compiler_, options_, outcome_);
  const Diagnostic* first = outcome_.first();
  note = AssistNote{};
  if (!first) {
    const EepromUse use = eeprom_use(compiler_->result);
    note.kind = AssistNote::Kind::EepromUse;
    note.program_bytes = use.program_bytes;
    note.data_bytes = use.data_bytes;
    note.free_bytes = use.free_bytes;
    return;
  }
  note.kind =
      first->severity == Severity::Error ? AssistNote::Kind::Error : AssistNote::Kind::Warning;
  note.message = first->message;
  note.line = first->span.line;
  note.column = first->span.column;
  note.others = uint32_t(outcome_.diagnostics.size() - 1);
  note.more_beyond = outcome_.capped;
}

void CompilerAssist::mark_diagnostics(const TextBuffer& text, SyntaxRole* roles) const {
  // Warnings first, so that an error on the same token shows as one.
  auto mark = [&](const Diagnostic& d, SyntaxRole role) {
    // The end of the text has a cell too (an error there is on its EndOfLine).
    const uint32_t end = d.span.start == d.span.end && d.span.start.value() == text.text_length()
                             ? uint32_t(text.text_length()) + 1
                             : d.span.end.value();
    for (uint32_t q = d.span.start.value(); q < end; ++q) roles[q] = role;
  };
  for (const Diagnostic& d : outcome_.diagnostics)
    if (d.severity == Severity::Warning) mark(d, SyntaxRole::Warning);
  for (const Diagnostic& d : outcome_.diagnostics)
    if (d.severity == Severity::Error) mark(d, SyntaxRole::Error);
}

void CompilerAssist::describe(TextBuffer& text, uint16_t top_line, uint16_t rows, uint16_t cursor,
                              Assist& assist) {
  const uint16_t changed_from = text.change_mark();
  assist.cursor_place = lines_.place(text, cursor, changed_from);
  if (!compiled_ || text.revision() != compiled_revision_) {
    // The string states at line starts before the first change still hold.
    known_through_ = std::min(known_through_, changed_from);
    text.clear_change_mark();
    // A compile that stopped counting gives the same outcome for a text
    // changed only beyond what it read.
    const bool same = compiled_ && outcome_.capped && !outcome_.read_to_end &&
                      TextPosition(changed_from) >= outcome_.read_through;
    if (!same) compile(text, assist.note);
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
  mark_diagnostics(text, roles);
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
