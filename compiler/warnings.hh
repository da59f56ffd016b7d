#pragma once
// The learner's pitfalls that one statement shows: a pin that does not
// exist, a constant cut to fit its field, a FOR whose bounds the loop
// variable never reaches or never leaves, a FOR inside another that counts
// the same RAM. The second pass of a diagnosing compile looks for them as it
// reads; they never change a bit of the image.
#include <cstdint>

#include "compiler/compile_state.hh"
#include "compiler/compiler.hh"
#include "compiler/token.hh"
#include "image/instruction_format.hh"

namespace brimo {

// The operand at `index` (counting the instruction's operands from 0) of
// an instruction compiled from its fields.
void check_operand(Compiler& compiler, image::Instruction instruction, int index,
                   const Token& operand);
// `variable = value` with nothing after the value.
void check_assigned_constant(Compiler& compiler, uint8_t destination, const Token& value);
void check_eeprom_location(Compiler& compiler, const Token& location);
void check_eeprom_data(Compiler& compiler, const Token& item);
// A FOR just pushed as the innermost open loop, with its start and TO values.
void check_for(Compiler& compiler, const ForRecord& loop, const Token& start, const Token& to);

// How a FOR loop with constant bounds and step ends, its body left aside:
// the variable's size decides, since NEXT stores the sum in the variable
// (cut to its size) and compares the sum itself with the bounds.
enum class LoopEnd : uint8_t {
  Ends,       // at its TO value, or just past it
  Wraps,      // only after the variable wrapped round: the TO value is beyond it
  RunsOnce,   // the TO value lies the other way: the body runs once
  NeverEnds,  // every value the variable takes keeps the loop going
};
LoopEnd loop_end(uint8_t variable, bool up, uint16_t start, uint16_t to, uint16_t step);

}  // namespace brimo
