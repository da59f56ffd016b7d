#include "compiler/compile_program.hh"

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
  s.debug_count = 0;
  s.data_location = 0;
}

// The second pass notes where each instruction comes from.
void note_statement(Compiler& c, const Token& t) {
  if (c.state.second_pass()) c.result.source.add(c.state.bit_pos, t.start);
}

void statement_loop(Compiler& c) {
  CompileState& s = c.state;
  while (!s.end_of_text) {
    Token t = next_token(c);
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
  if (s.second_pass()) c.result.source.set_end(s.bit_pos);
  emit_instruction(c, image::Instruction::End);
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
  }
  Compiler& c;
};

}  // namespace

const CompileResult& compile_program(TextView text, const CaseTables& cases, Compiler& c) {
  SourceBinding binding(c, text, cases);
  c.symbols.load_keywords();
  clear_image(c.result);
  c.state = CompileState{};

  start_pass(c.state);
  statement_loop(c);
  finish_first_pass(c);

  c.state.pass = CompileState::Pass::Second;
  start_pass(c.state);
  statement_loop(c);

  c.result.debug.entry_count = c.state.debug_count;
  c.result.has_debug = c.state.has_debug;
  c.result.source.number_lines(text);
  return c.result;
}

}  // namespace brimo
