#include "compiler/compile_report.hh"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <utility>

#include "compiler/hints.hh"
#include "image/image_format.hh"

namespace brimo {

namespace {

using image::Instruction;

std::string number(uint32_t n) {
  return std::to_string(n);
}

// An unconditional jump: what follows it runs only when a label leads there.
bool ends_flow(Instruction i) {
  return i == Instruction::Goto || i == Instruction::Return || i == Instruction::End;
}

std::string_view instruction_word(Instruction i) {
  return image::kInstructionFormats[size_t(i)].word;
}

}  // namespace

CompileReport::CompileReport(TextView text, const CompileOptions& options, CompileOutcome& outcome)
    : text_(text), options_(options), outcome_(outcome) {
  line_starts_.push_back(TextPosition());
  const TextPosition end = text.text_end();
  for (TextPosition p; p < end;) {
    const std::span<const uint8_t> run = text.run_from(p);
    const uint8_t* at = run.data();
    const uint8_t* stop = run.data() + run.size();
    while (const void* hit = std::memchr(at, kSeparator, size_t(stop - at))) {
      at = static_cast<const uint8_t*>(hit) + 1;
      line_starts_.push_back(p + int(at - run.data()));
    }
    p += int(run.size());
  }
}

uint32_t CompileReport::line_of(TextPosition p) const {
  return uint32_t(std::upper_bound(line_starts_.begin(), line_starts_.end(), p) -
                  line_starts_.begin());
}

SourceSpan CompileReport::span(TextPosition start, TextPosition last) const {
  // As Alt-R selects: up to the text's end, nothing for an empty span.
  const uint32_t text_end = text_.text_end().value();
  uint32_t end = start.value();
  if (last >= start) end = std::min<uint32_t>(uint32_t(last.value()) + 1, text_end);
  const uint32_t line = line_of(start);
  return SourceSpan{start, TextPosition(uint16_t(std::max(end, uint32_t(start.value())))), line,
                    uint32_t(start - line_starts_[line - 1]) + 1};
}

Diagnostic CompileReport::diagnostic(Severity severity, std::string_view code, std::string message,
                                     TextPosition start, TextPosition last) {
  if (outcome_.diagnostics.size() + warnings_.size() >= options_.max_diagnostics) {
    outcome_.capped = true;
    throw CompileStopped{};
  }
  Diagnostic d;
  d.severity = severity;
  d.code = code;
  d.message = std::move(message);
  d.span = span(start, last);
  return d;
}

std::string CompileReport::written(TextPosition start, TextPosition last) const {
  std::string s;
  for (TextPosition p = start; p <= last && p < text_.text_end(); ++p) s += char(text_.char_at(p));
  return s;
}

// --- errors

void CompileReport::forget_name(const uint8_t* name, uint8_t length) {
  if (!forgotten(name, length))
    forgotten_.emplace_back(reinterpret_cast<const char*>(name), length);
}

bool CompileReport::forgotten(const uint8_t* name, uint8_t length) const {
  const std::string_view n(reinterpret_cast<const char*>(name), length);
  return std::find(forgotten_.begin(), forgotten_.end(), n) != forgotten_.end();
}

void CompileReport::note_for_next_error(std::string message, TextPosition start,
                                        TextPosition last) {
  has_pending_note_ = true;
  pending_note_ = DiagnosticNote{std::move(message), span(start, last)};
}

void CompileReport::error(const CompileState& state, CompileMessage asked, CompileMessage shown) {
  const bool note = has_pending_note_;
  has_pending_note_ = false;
  // What an earlier error explains: a name whose definition failed, the
  // second of the errors that say a store is full, the EEPROM data of a
  // program whose size the first pass could not know.
  bool explained = false;
  switch (shown) {
    case CompileMessage::UnknownSymbol:
      explained = state.token_type == TokenType::UndefinedName &&
                  forgotten(state.name.data(), state.name_length);
      break;
    case CompileMessage::SymbolTableFull:
      explained = std::exchange(table_full_, true);
      break;
    case CompileMessage::DebugBufferFull:
      explained = std::exchange(debug_full_, true);
      break;
    case CompileMessage::EepromFull:
      explained = std::exchange(eeprom_full_, true);
      break;
    case CompileMessage::EepromLocationHasProgram:
      explained = first_pass_failed();
      break;
    default:
      break;
  }
  if (explained) throw StatementAbandoned{};
  Diagnostic d = diagnostic(Severity::Error, error_code(shown), std::string(message_text(shown)),
                            state.token_start, state.token_end);
  d.error = shown;
  add_hints(state, asked, shown, d);
  if (note) d.notes.push_back(std::move(pending_note_));
  if (shown == CompileMessage::UnknownSymbol && !state.second_pass())
    unknown_names_.push_back(
        {outcome_.diagnostics.size(),
         std::string(reinterpret_cast<const char*>(state.name.data()), state.name_length)});
  outcome_.diagnostics.push_back(std::move(d));
  ++outcome_.errors;
  if (!state.second_pass()) ++first_pass_errors_;
  throw StatementAbandoned{};
}

void CompileReport::add_hints(const CompileState& state, CompileMessage asked, CompileMessage shown,
                              Diagnostic& d) {
  auto hint = [&](std::string text) {
    if (!text.empty()) d.notes.push_back(DiagnosticNote{std::move(text), d.span});
  };
  const std::string token = written(state.token_start, state.token_end);
  const std::string first = written(first_.start, first_.end);
  using M = CompileMessage;
  // A string left open on an earlier line swallowed this one.
  if ((state.in_string || state.after_string_char) &&
      (state.token_type == TokenType::EndOfLine ||
       line_of(state.string_start) < line_of(state.token_start))) {
    d.notes.push_back(DiagnosticNote{
        "the string that begins here is still open: a string runs on, across line ends, to the "
        "next double quote",
        span(state.string_start, state.string_start)});
  }
  if (shown == M::UnknownSymbol) {
    if (asked == M::ExpectedConstant) {
      hint(constant_hint(token));
    } else if (asked != M::UnknownSymbol) {
      hint(variable_hint(token));
    }
    return;
  }
  if (first_.is(TokenType::Instruction) && Instruction(first_.value) == Instruction::Input) {
    hint(input_hint());
    return;
  }
  if (first_.is(TokenType::DebugCommand) && asked == M::ExpectedStatement) {
    hint(debug_item_hint(first));
    return;
  }
  if (asked == M::UnrecognizedCharacter) {
    hint(mark_hint(token.empty() ? ' ' : token[0]));
    return;
  }
  if (asked != M::ExpectedColonAfterLabel || !first_.is(TokenType::UndefinedName)) return;
  // A new name that begins a statement was read as a label.
  if (state.token_type == TokenType::Equal || state.token_type == TokenType::EqualMinus) {
    hint(variable_hint(first));
  } else if (std::string foreign = foreign_word_hint(first);
             !foreign.empty() && state.token_type != TokenType::Instruction) {
    hint(std::move(foreign));
  } else {
    hint(label_hint(first));
  }
}

// --- statements

void CompileReport::statement_start(const Token& first) {
  first_ = first;
}

void CompileReport::statement_failed(TextPosition begin) {
  failed_.push_back(begin);
}

bool CompileReport::failed_in_first_pass(TextPosition begin) {
  while (next_failed_ < failed_.size() && failed_[next_failed_] < begin) ++next_failed_;
  return next_failed_ < failed_.size() && failed_[next_failed_] == begin;
}

void CompileReport::end_first_pass() {
  // A SYMBOL name used above the line that gives it.
  for (const UnknownName& u : unknown_names_) {
    for (const ProgramSymbol& s : outcome_.symbols) {
      if (s.kind == SymbolKind::Label || s.name != u.name) continue;
      Diagnostic& d = outcome_.diagnostics[u.diagnostic];
      if (s.definition.start < d.span.start) break;
      d.notes.push_back(
          DiagnosticNote{written(s.definition.start, s.definition.end - 1) +
                             " is given with SYMBOL on line " + number(s.definition.line) +
                             ", below this use: a SYMBOL name must be given above its first use",
                         s.definition});
      break;
    }
  }
}

// --- warnings

void CompileReport::warn(Warning warning, TextPosition start, TextPosition last,
                         std::string message) {
  if (!wants(warning)) return;
  // A token read again after a peek says the same thing once.
  if (!warnings_.empty() && warnings_.back().warning == warning &&
      warnings_.back().span.start == start)
    return;
  Diagnostic d =
      diagnostic(Severity::Warning, warning_code(warning), std::move(message), start, last);
  d.warning = warning;
  warnings_.push_back(std::move(d));
}

void CompileReport::warn(Warning warning, TextPosition start, TextPosition last,
                         std::string message, std::string note, TextPosition note_start,
                         TextPosition note_last) {
  const size_t before = warnings_.size();
  warn(warning, start, last, std::move(message));
  if (warnings_.size() > before)
    warnings_.back().notes.push_back(DiagnosticNote{std::move(note), span(note_start, note_last)});
}

void CompileReport::number_cut(TextPosition start, TextPosition last, uint16_t value) {
  std::string shown = written(start, last);
  if (shown.size() > 24) shown = shown.substr(0, 20) + "...";
  warn(Warning::ConstantCut, start, last,
       shown + " does not fit in 16 bits: the module gets " + number(value));
}

// --- names

void CompileReport::defined(uint16_t record, const uint8_t* name, uint8_t length, SymbolKind kind,
                            uint16_t value, TextPosition start, TextPosition last) {
  ProgramSymbol s;
  s.name.assign(reinterpret_cast<const char*>(name), length);
  s.kind = kind;
  s.value = value;
  s.definition = span(start, last);
  outcome_.symbols.push_back(std::move(s));
  records_.push_back(record);
}

void CompileReport::used(uint16_t record, TextPosition start, TextPosition last) {
  const auto at = std::lower_bound(records_.begin(), records_.end(), record);
  if (at == records_.end() || *at != record) return;
  ProgramSymbol& s = outcome_.symbols[size_t(at - records_.begin())];
  if (start == s.definition.start) return;
  if (!s.uses.empty() && s.uses.back().start >= start) return;  // a peeked token read again
  s.uses.push_back(span(start, last));
}

// --- flow

void CompileReport::flow_statement(BitAddress bit, Instruction instruction, TextPosition start,
                                   TextPosition last) {
  if (dead_ && !dead_warned_) {
    dead_warned_ = true;
    const FlowStatement& jump = flow_[jump_statement_];
    warn(Warning::Unreachable, start, last,
         "Unreachable after the " + std::string(instruction_word(jump.instruction)) + " on line " +
             number(line_of(jump.start)) + ": no label between",
         "the " + std::string(instruction_word(jump.instruction)) + " it follows", jump.start,
         jump.last);
  }
  flow_.push_back(FlowStatement{bit, instruction, start, last, uint16_t(targets_.size()), 0});
  if (ends_flow(instruction) && !dead_) {
    dead_ = true;
    dead_warned_ = false;
    jump_statement_ = flow_.size() - 1;
  }
}

void CompileReport::flow_target(BitAddress target) {
  if (flow_.empty()) return;
  targets_.push_back(target);
  ++flow_.back().target_count;
}

// --- the whole program

void CompileReport::check_unused() {
  for (const ProgramSymbol& s : outcome_.symbols) {
    if (!s.uses.empty()) continue;
    const std::string name = written(s.definition.start, s.definition.end - 1);
    if (s.kind == SymbolKind::Label) {
      warn(Warning::UnusedLabel, s.definition.start, s.definition.end - 1,
           "Label " + name + " is never used");
    } else {
      warn(Warning::UnusedSymbol, s.definition.start, s.definition.end - 1,
           "SYMBOL " + name + " is never used");
    }
  }
}

void CompileReport::check_open_loops(const CompileState& state) {
  for (int i = 0; i < state.for_depth; ++i) {
    const ForRecord& loop = state.for_stack[size_t(i)];
    if (loop.broken) continue;
    warn(Warning::ForWithoutNext, loop.keyword_start, loop.keyword_end,
         "FOR without NEXT: the loop runs once");
  }
}

void CompileReport::check_gosub_depth() {
  if (!wants(Warning::GosubDepth)) return;
  const size_t n = flow_.size();
  // The statement that starts at a bit address, or n (the final END).
  auto at = [&](BitAddress bit) {
    auto it = std::lower_bound(flow_.begin(), flow_.end(), bit,
                               [](const FlowStatement& f, BitAddress b) { return f.bit < b; });
    return it != flow_.end() && it->bit == bit ? size_t(it - flow_.begin()) : n;
  };
  std::vector<size_t> gosubs;  // statement indices
  for (size_t i = 0; i < n; ++i)
    if (flow_[i].instruction == Instruction::Gosub && flow_[i].target_count == 1)
      gosubs.push_back(i);
  if (gosubs.empty()) return;
  const size_t g_count = gosubs.size();
  // The GOSUBs that can run from a statement on before a RETURN or an END.
  std::vector<bool> seen(n);
  std::vector<size_t> stack;
  auto body = [&](size_t entry) {
    std::vector<size_t> found;
    std::fill(seen.begin(), seen.end(), false);
    stack.clear();
    if (entry < n) stack.push_back(entry);
    while (!stack.empty()) {
      const size_t i = stack.back();
      stack.pop_back();
      if (i >= n || seen[i]) continue;
      seen[i] = true;
      const FlowStatement& f = flow_[i];
      if (f.instruction == Instruction::Gosub) {
        const auto g = std::lower_bound(gosubs.begin(), gosubs.end(), i);
        if (g != gosubs.end() && *g == i) found.push_back(size_t(g - gosubs.begin()));
      }
      if (f.instruction == Instruction::Return || f.instruction == Instruction::End) continue;
      if (f.instruction != Instruction::Gosub)
        for (uint16_t t = 0; t < f.target_count; ++t)
          stack.push_back(at(targets_[f.first_target + t]));
      if (f.instruction != Instruction::Goto) stack.push_back(i + 1);
    }
    return found;
  };
  const std::vector<size_t> main_body = body(0);
  std::vector<std::vector<size_t>> callee_body(g_count);
  for (size_t g = 0; g < g_count; ++g)
    callee_body[g] = body(at(targets_[flow_[gosubs[g]].first_target]));
  // Which GOSUBs lead back to themselves.
  std::vector<bool> recursive(g_count);
  for (size_t g = 0; g < g_count; ++g) {
    std::vector<bool> reached(g_count);
    std::vector<size_t> todo(callee_body[g].begin(), callee_body[g].end());
    while (!todo.empty()) {
      const size_t h = todo.back();
      todo.pop_back();
      if (reached[h]) continue;
      reached[h] = true;
      todo.insert(todo.end(), callee_body[h].begin(), callee_body[h].end());
    }
    recursive[g] = reached[g];
  }
  // The deepest each GOSUB runs at; below a GOSUB that leads back to
  // itself the depth grows without end, up to the cap.
  const uint32_t cap = uint32_t(std::max<size_t>(g_count, image::kGosubStackDepth) + 2);
  std::vector<uint32_t> level(g_count, 0);
  for (size_t g : main_body) level[g] = 1;
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t g = 0; g < g_count; ++g) {
      if (level[g] == 0) continue;
      for (size_t h : callee_body[g]) {
        const uint32_t deeper = std::min(level[g] + 1, cap);
        if (level[h] < deeper) {
          level[h] = deeper;
          changed = true;
        }
      }
    }
  }
  for (size_t g = 0; g < g_count; ++g) {
    if (level[g] <= uint32_t(image::kGosubStackDepth)) continue;
    const FlowStatement& f = flow_[gosubs[g]];
    const std::string keeps =
        "the module keeps only " + number(image::kGosubStackDepth) + " returns";
    if (recursive[g]) {
      warn(Warning::GosubDepth, f.start, f.last,
           "GOSUB can call its own subroutine again before it returns: " + keeps);
    } else if (level[g] == cap) {
      warn(Warning::GosubDepth, f.start, f.last,
           "GOSUB nested deeper than " + number(image::kGosubStackDepth) + ": " + keeps);
    } else {
      warn(Warning::GosubDepth, f.start, f.last,
           "GOSUB nested " + number(level[g]) + " deep: " + keeps);
    }
  }
}

void CompileReport::check_program(const CompileState& state) {
  check_unused();
  if (!outcome_.ok()) return;
  check_open_loops(state);
  check_gosub_depth();
}

void CompileReport::finish(const CompileState& state) {
  std::stable_sort(
      warnings_.begin(), warnings_.end(),
      [](const Diagnostic& a, const Diagnostic& b) { return a.span.start < b.span.start; });
  outcome_.warnings = uint32_t(warnings_.size());
  for (Diagnostic& w : warnings_) outcome_.diagnostics.push_back(std::move(w));
  warnings_.clear();
  outcome_.read_through = state.furthest_read;
  outcome_.read_to_end = state.read_to_end;
}

}  // namespace brimo
