#include "compiler/instructions.hh"

#include <array>

#include "compiler/compile_error.hh"
#include "compiler/lexer.hh"
#include "compiler/program_image.hh"

namespace brimo {

namespace {

using Message = CompileMessage;

// Field readers.

Token read_operand(Compiler& c) {
  Token t = next_token(c);
  if (!t.is_operand()) compile_error(c.state, Message::ExpectedConstantOrVariable);
  return t;
}

void operand_field(Compiler& c) { emit_operand(c, read_operand(c)); }

void nothing(Compiler&) {}

using InstructionCompiler = void (*)(Compiler&);

void not_yet(Compiler& c) { compile_error(c.state, Message::ExpectedStatement); }

// In instruction number order.
constexpr std::array<InstructionCompiler, 32> kInstructionCompilers = {{
    operand_field,  // HIGH
    operand_field,  // LOW
    operand_field,  // INPUT
    operand_field,  // OUTPUT
    operand_field,  // TOGGLE
    operand_field,  // REVERSE
    not_yet,        // PWM
    not_yet,        // POT
    not_yet,        // PULSOUT
    not_yet,        // PULSIN
    not_yet,        // FOR
    not_yet,        // READ
    not_yet,        // WRITE
    not_yet,        // LOOKDOWN
    not_yet,        // GOSUB
    operand_field,  // PAUSE
    not_yet,        // RANDOM
    not_yet,        // BUTTON
    not_yet,        // SOUND
    not_yet,        // SEROUT
    not_yet,        // SERIN
    not_yet,        // LET
    not_yet,        // LOOKUP
    not_yet,        // NEXT
    not_yet,        // IF
    not_yet,        // GOTO
    not_yet,        // BRANCH
    nothing,        // RETURN
    not_yet,        // NAP
    not_yet,        // SLEEP
    not_yet,        // DEBUG
    nothing,        // END
}};

}  // namespace

void compile_instruction(Compiler& c, image::Instruction instruction) {
  kInstructionCompilers[size_t(instruction)](c);
}

}  // namespace brimo
