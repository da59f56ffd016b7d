#pragma once
// Writing the program image: bit fields packed most significant bit first
// from bit 19 on, the operand field shared by every instruction, reserved
// fields filled in later, and the header written after the first pass.
#include <cstdint>

#include "compiler/compiler.hh"
#include "compiler/token.hh"
#include "image/bit_address.hh"
#include "image/image_format.hh"
#include "image/instruction_format.hh"

namespace brimo {

// Writes the low count (1 to 16) bits of value at bit_pos and advances it;
// "EEPROM full" when a bit would lie at 2048 or beyond.
void emit_bits(Compiler& compiler, int count, uint16_t value);
// The fields by what they hold.
inline void emit_instruction(Compiler& compiler, image::Instruction instruction) {
  emit_bits(compiler, image::kInstructionBits, uint16_t(instruction));
}
inline void emit_variable(Compiler& compiler, uint8_t code) {
  emit_bits(compiler, image::kVariableBits, code);
}
inline void emit_address(Compiler& compiler, BitAddress address) {
  emit_bits(compiler, image::kAddressBits, address.value());
}
// One bit: a flag, or whether another list item follows.
inline void emit_flag(Compiler& compiler, bool set) {
  emit_bits(compiler, 1, set ? 1 : 0);
}
// An operand: a variable as 0 and its code, a constant as a 3-bit prefix and
// the value in 1, 4, 8 or 16 bits.
void emit_operand(Compiler& compiler, OperandToken operand);
inline void emit_operand(Compiler& compiler, const Token& token) {
  emit_operand(compiler, OperandToken{token.type, token.value});
}
// Reserves a field of count bits (written as zeros for now) and returns its
// bit address.
BitAddress reserve_field(Compiler& compiler, int count);
// Writes a field reserved earlier, leaving bit_pos where it was.
void fill_field(Compiler& compiler, BitAddress field, int count, uint16_t value);
// Writes a bit address into an address field reserved earlier.
inline void fill_address(Compiler& compiler, BitAddress field, BitAddress address) {
  fill_field(compiler, field, image::kAddressBits, address.value());
}

// Sets every byte of the result to its empty state: image zero, no DEBUG data.
void clear_image(CompileResult& result);
// After the first pass's final END: the gosub_table address and the data
// limit in the header, program_bits and the gosub table position.
void finish_first_pass(Compiler& compiler);

}  // namespace brimo
