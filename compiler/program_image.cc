#include "compiler/program_image.hh"

#include "compiler/compile_error.hh"

namespace brimo {

void emit_bits(Compiler& c, int count, uint16_t value) {
  CompileState& s = c.state;
  if (s.emit_off) {
    s.bit_pos += count;
    return;
  }
  for (int i = count - 1; i >= 0; --i) {
    const uint16_t bit = s.bit_pos.value();
    if (bit >= image::kImageBits) {
      // A diagnosing compile goes on, writing nothing more.
      if (s.report) s.emit_off = true;
      compile_error(s, CompileMessage::EepromFull);
    }
    const uint8_t mask = uint8_t(0x80 >> (bit % 8));
    uint8_t& byte = c.result.image[bit / 8];
    if ((value >> i) & 1) {
      byte |= mask;
    } else {
      byte &= uint8_t(~mask);
    }
    ++s.bit_pos;
  }
}

void emit_operand(Compiler& c, OperandToken operand) {
  if (operand.type == TokenType::Variable) {
    emit_bits(c, 1, image::kOperandVariable);
    emit_variable(c, uint8_t(operand.value));
    return;
  }
  const image::ConstantForm form = image::constant_form(operand.value);
  emit_bits(c, image::kConstantPrefixBits, form.prefix);
  emit_bits(c, form.width, operand.value);
}

BitAddress reserve_field(Compiler& c, int count) {
  const BitAddress field = c.state.bit_pos;
  emit_bits(c, count, 0);
  return field;
}

void fill_field(Compiler& c, BitAddress field, int count, uint16_t value) {
  const BitAddress saved = c.state.bit_pos;
  c.state.bit_pos = field;
  emit_bits(c, count, value);
  c.state.bit_pos = saved;
}

void clear_image(CompileResult& result) {
  result.image.fill(0);
  result.program_bits = 0;
  result.debug.store.fill(0);
  result.debug.entry_count = 0;
  result.has_debug = false;
  result.data_locations.reset();
  result.source.clear();
  result.names.clear();
}

void finish_first_pass(Compiler& c) {
  CompileState& s = c.state;
  const BitAddress table = s.bit_pos;
  fill_address(c, BitAddress(image::kGosubTableBit), table);
  c.result.program_bits = uint16_t(table.value() + image::kAddressBits * s.gosub_count);
  c.result.image[0] = uint8_t(255 - c.result.program_bits / 8);
  s.gosub_table_position = table;
}

}  // namespace brimo
