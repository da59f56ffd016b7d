#include "simulator/image_decoder.hh"

#include <cstddef>

namespace brimo::sim {

using image::Instruction;

Eeprom eeprom_from_image(const image::Bytes& image) {
  Eeprom e{};
  for (int i = 0; i < image::kImageBytes; ++i) e[size_t(255 - i)] = image[size_t(i)];
  return e;
}

image::Bytes image_from_eeprom(const Eeprom& eeprom) {
  image::Bytes b{};
  for (int i = 0; i < image::kImageBytes; ++i) b[size_t(i)] = eeprom[size_t(255 - i)];
  return b;
}

ImageHeader read_header(const Eeprom& eeprom) {
  ImageReader r(eeprom, image::kDataLimitBit);
  ImageHeader h;
  h.data_limit = uint8_t(r.read(8));
  h.gosub_table = r.read(image::kAddressBits);
  return h;
}

const char* decode_fault_text(DecodeFault fault) {
  switch (fault) {
    case DecodeFault::None:
      return "no fault";
    case DecodeFault::PastEnd:
      return "program runs past the end of the EEPROM";
    case DecodeFault::BadVariable:
      return "undecodable variable code";
    case DecodeFault::BadOperator:
      return "undecodable operator";
    case DecodeFault::BadComparison:
      return "undecodable comparison";
  }
  return "fault";
}

bool gosub_entry(const Eeprom& eeprom, int n, uint16_t& address) {
  const uint16_t table = read_header(eeprom).gosub_table;
  ImageReader r(eeprom, uint16_t(table + image::kAddressBits * n));
  address = r.read(image::kAddressBits);
  return !r.past_end;
}

namespace {

// Field readers over one instruction; the first fault sticks.
struct FieldReader {
  ImageReader r;
  DecodeFault fault = DecodeFault::None;

  uint16_t bits(int n) {
    uint16_t v = r.read(n);
    if (r.past_end && fault == DecodeFault::None) fault = DecodeFault::PastEnd;
    return v;
  }
  uint8_t variable() {
    uint8_t code = uint8_t(bits(image::kVariableBits));
    if (fault == DecodeFault::None && image::variable_class(code) == image::VariableClass::None)
      fault = DecodeFault::BadVariable;
    return code;
  }
  Operand operand() {
    Operand o;
    if (bits(1) == image::kOperandVariable) {
      o.value = variable();
      o.width = 0;
      return o;
    }
    // The rest of the 3-bit constant prefix chooses the width.
    const uint8_t prefix = uint8_t(0b100 | bits(2));
    for (const image::ConstantForm& form : image::kConstantForms)
      if (form.prefix == prefix) o.width = form.width;
    o.value = bits(o.width);
    return o;
  }
  uint16_t address() { return bits(image::kAddressBits); }
  bool ok() const { return fault == DecodeFault::None; }
};

}  // namespace

DecodeFault decode_instruction(const Eeprom& eeprom, uint16_t address, DecodedInstruction& d) {
  FieldReader f{ImageReader(eeprom, address)};
  d.address = address;
  d.op = Instruction(f.bits(image::kInstructionBits));
  d.operand_count = 0;
  d.count = 0;
  d.qualifier_count = 0;
  auto operand = [&] { d.operands[d.operand_count++] = f.operand(); };
  // A list: items, each followed by a 1 bit when another follows.
  auto list = [&](auto&& item) {
    do {
      if (d.count >= kMaxListItems) {
        f.fault = DecodeFault::PastEnd;
        return;
      }
      item(d.items[d.count++]);
    } while (f.ok() && f.bits(1) == 1 && f.ok());
  };

  switch (d.op) {
    case Instruction::High:
    case Instruction::Low:
    case Instruction::Input:
    case Instruction::Output:
    case Instruction::Toggle:
    case Instruction::Reverse:
    case Instruction::Pause:
      operand();
      break;
    case Instruction::Pwm:
      operand();
      operand();
      operand();
      break;
    case Instruction::Pot:
    case Instruction::Pulsin:
      operand();
      operand();
      d.variable = f.variable();
      break;
    case Instruction::Pulsout:
      operand();
      operand();
      break;
    case Instruction::For:
      operand();
      d.variable = f.variable();
      break;
    case Instruction::Read:
      d.label = f.address();
      operand();
      d.variable = f.variable();
      break;
    case Instruction::Write:
      d.label = f.address();
      operand();
      operand();
      break;
    case Instruction::Lookdown:
    case Instruction::Lookup:
      operand();
      d.variable = f.variable();
      list([&](ListItem& it) { it.operand = f.operand(); });
      break;
    case Instruction::Gosub:
      d.number = uint8_t(f.bits(image::kGosubNumberBits));
      d.label = f.address();
      break;
    case Instruction::Random:
      d.variable = f.variable();
      break;
    case Instruction::Button:
      operand();
      operand();
      operand();
      operand();
      d.variable = f.variable();
      operand();
      d.label = f.address();
      break;
    case Instruction::Sound:
      operand();
      list([&](ListItem& it) {
        it.operand = f.operand();
        it.second = f.operand();
      });
      break;
    case Instruction::Serout:
      operand();
      operand();
      list([&](ListItem& it) {
        it.operand = f.operand();
        it.flag = f.bits(1) == 1;
      });
      break;
    case Instruction::Serin: {
      operand();
      operand();
      d.number = uint8_t(f.bits(1));
      auto variable_item = [&] {
        if (d.count >= kMaxListItems) {
          f.fault = DecodeFault::PastEnd;
          return;
        }
        ListItem& it = d.items[d.count++];
        it.flag = f.bits(1) == 1;
        it.code = f.variable();
      };
      if (d.number == 1) {
        d.items[d.count++].operand = f.operand();
        d.qualifier_restart = f.address();
        while (f.ok() && f.bits(1) == 1 && f.ok()) {
          if (d.count >= kMaxListItems) {
            f.fault = DecodeFault::PastEnd;
            break;
          }
          d.items[d.count++].operand = f.operand();
        }
        d.qualifier_count = d.count;
      } else {
        variable_item();
      }
      while (f.ok() && f.bits(1) == 1 && f.ok()) variable_item();
      break;
    }
    case Instruction::Let: {
      operand();
      d.variable = f.variable();
      d.number = uint8_t(f.bits(image::kAssignOperatorBits));
      while (f.ok() && f.bits(1) == 1 && f.ok()) {
        if (d.count >= kMaxListItems) {
          f.fault = DecodeFault::PastEnd;
          break;
        }
        ListItem& it = d.items[d.count++];
        it.operand = f.operand();
        it.code = uint8_t(f.bits(image::kAssignOperatorBits));
        // Only the first operator may be `=` or `=-`.
        if (f.ok() && it.code < uint8_t(image::AssignOperator::Minus))
          f.fault = DecodeFault::BadOperator;
      }
      break;
    }
    case Instruction::Next:
      operand();
      d.variable = f.variable();
      d.number = uint8_t(f.bits(1));
      operand();
      operand();
      d.label = f.address();
      break;
    case Instruction::If: {
      bool more = true;
      while (more && f.ok()) {
        if (d.count >= kMaxListItems) {
          f.fault = DecodeFault::PastEnd;
          break;
        }
        ListItem& it = d.items[d.count++];
        it.operand = f.operand();
        it.code = f.variable();
        it.field = uint8_t(f.bits(image::kConditionBits));
        const uint8_t cmp = it.field & 7;
        if (f.ok() && (cmp == 0 || cmp == 7)) f.fault = DecodeFault::BadComparison;
        more = (it.field & image::kConditionMore) != 0;
      }
      d.label = f.address();
      break;
    }
    case Instruction::Goto:
      d.label = f.address();
      break;
    case Instruction::Branch:
      operand();
      list([&](ListItem& it) { it.label = f.address(); });
      break;
    case Instruction::Return:
    case Instruction::End:
      break;
    case Instruction::Nap:
    case Instruction::Sleep:
      d.label = f.address();
      operand();
      break;
    case Instruction::Debug:
      d.label = f.address();
      d.field_end = f.r.bit();
      break;
  }
  d.end = f.r.bit();
  return f.fault;
}

}  // namespace brimo::sim
