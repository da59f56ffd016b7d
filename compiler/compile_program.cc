#include "compiler/compile_program.hh"

#include "compiler/compile_report.hh"
#include "compiler/diagnostics.hh"
#include "compiler/directives.hh"
#include "compiler/expressions.hh"
#include "compiler/instructions.hh"
#include "compiler/lexer.hh"
#include "compiler/program_image.hh"

namespace brimo {

namespace {

void start_pass(CompileState& s) {
  s.position = TextPosition();
  s.in_string = s.after_string_char = s.debug_mode = s.end_of_text = false;
  s.has_debug = false;
  s.bit_pos = BitAddress(image::kProgramStartBit);
  s.gosub_count = 0;
  s.for_depth = 0;
  s.for_overflow = 0;
  s.debug_count = 0;
  s.data_location = 0;
}

// The second pass notes where each instruction comes from.
void note_statement(Compiler& c, const Token& t) {
  if (c.state.second_pass()) c.result.source.add(c.state.bit_pos, t.start);
}

// One statement, its first token read.
void statement(Compiler& c, const Token& t) {
  CompileState& s = c.state;
  switch (t.type) {
    case TokenType::Rem:
      skip_line(c);
      break;
    case TokenType::SymbolDirective:
      symbol_directive(c);
      break;
    case TokenType::UndefinedName:
      label_definition(c);
      break;
    case TokenType::AddressSymbol:
      if (!s.second_pass()) compile_error(s, CompileMessage::SymbolAlreadyDefined);
      next_token(c);  // the label's colon
      break;
    case TokenType::Instruction: {
      const auto instruction = image::Instruction(t.value);
      note_statement(c, t);
      emit_instruction(c, instruction);
      compile_instruction(c, instruction);
      // An assignment leaves its end for the loop, as an empty statement.
      if (instruction != image::Instruction::Let) expect_statement_end(c);
      break;
    }
    case TokenType::Variable:
      note_statement(c, t);
      assignment(c, t);
      break;
    case TokenType::EepromDirective:
      eeprom_directive(c);
      break;
    case TokenType::Colon:
    case TokenType::EndOfLine:
      break;
    default:
      compile_error(s, CompileMessage::ExpectedStatement);
  }
}

// After an error: on to the end of the statement (the Colon or EndOfLine
// just read may be it), reading as the lexer reads but refusing nothing.
void read_to_statement_end(Compiler& c) {
  CompileState& s = c.state;
  s.tolerant = true;
  while (!s.statement_ended && !s.end_of_text) next_token(c);
  s.tolerant = false;
  s.debug_mode = false;
}

// The second pass passes over a statement that failed in the first, doing
// to the open FOR loops what the first pass did.
void skip_failed_statement(Compiler& c, const Token& first) {
  CompileState& s = c.state;
  if (first.is(TokenType::Instruction)) {
    const auto instruction = image::Instruction(first.value);
    if (instruction == image::Instruction::For) {
      if (s.for_depth == image::kMaxForDepth) {
        ++s.for_overflow;
      } else {
        ForRecord broken;
        broken.broken = true;
        s.for_stack[s.for_depth++] = broken;
      }
    } else if (instruction == image::Instruction::Next) {
      if (s.for_overflow > 0) {
        --s.for_overflow;
      } else if (s.for_depth > 0) {
        --s.for_depth;
      }
    }
  }
  read_to_statement_end(c);
}

// What a diagnosing second pass knows of a statement before compiling it.
void note_flow(Compiler& c, const Token& t) {
  CompileReport& report = *c.state.report;
  if (t.is(TokenType::Instruction)) {
    report.flow_statement(c.state.bit_pos, image::Instruction(t.value), t.start, t.end);
  } else if (t.is(TokenType::Variable)) {
    report.flow_statement(c.state.bit_pos, image::Instruction::Let, t.start, t.end);
  } else if (t.is(TokenType::AddressSymbol)) {
    report.flow_label();
  }
}

void statement_loop(Compiler& c) {
  CompileState& s = c.state;
  CompileReport* report = s.report;
  while (!s.end_of_text) {
    if (!report) {
      statement(c, next_token(c));
      continue;
    }
    const TextPosition begin = s.position;
    const bool skip = s.second_pass() && report->failed_in_first_pass(begin);
    report->statement_start(Token{TokenType::Colon, 0, begin, begin});
    try {
      s.tolerant = skip;
      const Token t = next_token(c);
      s.tolerant = false;
      report->statement_start(t);
      if (s.second_pass()) note_flow(c, t);
      if (skip) {
        skip_failed_statement(c, t);
      } else {
        statement(c, t);
      }
    } catch (const StatementAbandoned&) {
      if (!s.second_pass()) report->statement_failed(begin);
      read_to_statement_end(c);
    }
  }
  if (s.second_pass()) c.result.source.set_end(s.bit_pos);
  if (!report) {
    emit_instruction(c, image::Instruction::End);
    return;
  }
  try {
    emit_instruction(c, image::Instruction::End);
  } catch (const StatementAbandoned&) {
    // "EEPROM full" at the END that the compiler adds: the pass is over.
  }
}

// Ties the compiler to the text and the case tables for one compile only, so
// that nothing outlives them.
struct SourceBinding {
  SourceBinding(Compiler& c, TextView text, const CaseTables& cases) : c(c) {
    c.text = text;
    c.cases = &cases;
  }
  ~SourceBinding() {
    c.text = {};
    c.cases = nullptr;
    c.state.report = nullptr;
    c.state.tolerant = false;
  }
  Compiler& c;
};

void start_compile(Compiler& c) {
  c.symbols.load_keywords();
  clear_image(c.result);
  c.state = CompileState{};
}

void finish_compile(Compiler& c, TextView text) {
  c.result.debug.entry_count = c.state.debug_count;
  c.result.has_debug = c.state.has_debug;
  c.result.source.number_lines(text);
}

}  // namespace

const CompileResult& compile_program(TextView text, const CaseTables& cases, Compiler& c) {
  SourceBinding binding(c, text, cases);
  start_compile(c);

  start_pass(c.state);
  statement_loop(c);
  finish_first_pass(c);

  c.state.pass = CompileState::Pass::Second;
  start_pass(c.state);
  statement_loop(c);

  finish_compile(c, text);
  return c.result;
}

void compile(TextView text, const CaseTables& cases, Compiler& c, const CompileOptions& options,
             CompileOutcome& outcome) {
  outcome.clear();
  SourceBinding binding(c, text, cases);
  start_compile(c);
  CompileReport report(text, options, outcome);
  CompileState& s = c.state;
  s.report = &report;
  try {
    start_pass(s);
    statement_loop(c);
    finish_first_pass(c);
    report.end_first_pass();

    s.pass = CompileState::Pass::Second;
    report.start_second_pass();
    start_pass(s);
    // After first-pass errors the image is not made, only read for errors.
    s.emit_off = report.first_pass_failed();
    statement_loop(c);
    report.check_program(s);
    if (outcome.errors == 0) finish_compile(c, text);
  } catch (const CompileStopped&) {
  }
  report.finish(s);
}

}  // namespace brimo
