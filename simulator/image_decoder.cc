/*
 * Reads instructions back from an EEPROM image as a stream of bits. decode_instruction() takes the
 * instruction number, looks up its format and lets InstructionReader read the listed fields in
 * order into the caller's DecodedInstruction. FieldReader beneath it does the bit reads and holds
 * the first fault, which ends list loops early, so results count only when the fault is None.
 */
#include "simulator/image_decoder.hh"

#include <cstddef>

#include "image/variable_code.hh"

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
  // The table address follows the data limit directly, so the two reads must stay in this order.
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
  // Entries are 11 bits each: with the table at bit 300, entry 2 starts at bit 322. A read past
  // the image leaves the address 0 and returns false.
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
    // Checked only without a fault, because a read past the end returns 0, which is no code from
    // the image.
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
    const uint8_t prefix = uint8_t(0b100 | bits(image::kConstantPrefixBits - 1));
    // The first prefix bit was already taken by the test above, so 0b100 puts it back: further
    // bits 10 give 0b110 to look up.
    for (const image::ConstantForm& form : image::kConstantForms)
      if (form.prefix == prefix) o.width = form.width;
    o.value = bits(o.width);
    return o;
  }
  uint16_t address() { return bits(image::kAddressBits); }
  bool ok() const { return fault == DecodeFault::None; }
  // True when a 1 bit says that another item follows.
  bool more() { return ok() && bits(1) == 1 && ok(); }
};

// Reads one field of the instruction into `d`.
struct InstructionReader {
  FieldReader& f;
  DecodedInstruction& d;

  ListItem* next_item() {
    if (d.count >= kMaxListItems) {
      f.fault = DecodeFault::PastEnd;
      return nullptr;
    }
    return &d.items[d.count++];
  }
  // Items, each followed by a 1 bit when another follows.
  template <class Item>
  void list(Item item) {
    // The first item has no bit ahead of it, so a list holds at least one.
    do {
      ListItem* it = next_item();
      if (!it) return;
      item(*it);
    } while (f.more());
  }

  void serin_items() {
    auto variable_item = [&] {
      if (ListItem* it = next_item()) {
        it->flag = f.bits(1) == 1;
        it->code = f.variable();
      }
    };
    // A first bit of 1 means qualifiers: one operand, the restart address, then more operands
    // while 1 bits follow. The 0 that ends them is followed by variables, each after its own 1
    // bit. Without qualifiers the first variable comes at once, so at least one is read.
    d.number = uint8_t(f.bits(1));
    if (d.number == 1) {
      d.items[d.count++].operand = f.operand();
      d.qualifier_restart = f.address();
      while (f.more()) {
        ListItem* it = next_item();
        if (!it) break;
        it->operand = f.operand();
      }
      d.qualifier_count = d.count;
    } else {
      variable_item();
    }
    while (f.more()) variable_item();
  }

  void assign_chain() {
    // Here a 1 bit precedes every link, so a chain without further terms is a single 0 bit.
    while (f.more()) {
      ListItem* it = next_item();
      if (!it) break;
      it->operand = f.operand();
      it->code = uint8_t(f.bits(image::kAssignOperatorBits));
      // Only the first operator may be `=` or `=-`.
      if (f.ok() && it->code < uint8_t(image::AssignOperator::Minus))
        f.fault = DecodeFault::BadOperator;
    }
  }

  void conditions() {
    bool more = true;
    while (more && f.ok()) {
      ListItem* it = next_item();
      if (!it) break;
      it->operand = f.operand();
      it->code = f.variable();
      it->field = uint8_t(f.bits(image::kConditionBits));
      // The low three bits hold the comparison and must be 1 to 6. Whether another condition
      // follows is told by a flag in the same field, not by a separate bit as in the other lists.
      const uint8_t cmp = it->field & 7;
      if (f.ok() && (cmp == 0 || cmp == 7)) f.fault = DecodeFault::BadComparison;
      more = (it->field & image::kConditionMore) != 0;
    }
  }

  void field(image::Field field) {
    using image::Field;
    switch (field) {
      case Field::Operand:
        d.operands[d.operand_count++] = f.operand();
        break;
      case Field::Variable:
        d.variable = f.variable();
        break;
      case Field::Label:
      case Field::LoopAddress:
        d.label = f.address();
        break;
      case Field::NextAddress:
        d.label = f.address();
        // Taken before any later field is read, since DEBUG items are looked up by this address.
        d.field_end = f.r.bit();
        break;
      case Field::GosubNumber:
        d.number = uint8_t(f.bits(image::kGosubNumberBits));
        break;
      case Field::Direction:
        d.number = uint8_t(f.bits(1));
        break;
      case Field::AssignOperator:
        d.number = uint8_t(f.bits(image::kAssignOperatorBits));
        break;
      case Field::OperandList:
        list([&](ListItem& it) { it.operand = f.operand(); });
        break;
      case Field::OperandPairList:
        list([&](ListItem& it) {
          it.operand = f.operand();
          it.second = f.operand();
        });
        break;
      case Field::FlaggedOperandList:
        list([&](ListItem& it) {
          it.operand = f.operand();
          it.flag = f.bits(1) == 1;
        });
        break;
      case Field::LabelList:
        list([&](ListItem& it) { it.label = f.address(); });
        break;
      case Field::AssignChain:
        assign_chain();
        break;
      case Field::Conditions:
        conditions();
        break;
      case Field::SerinItems:
        serin_items();
        break;
    }
  }
};

}  // namespace

DecodeFault decode_instruction(const Eeprom& eeprom, uint16_t address, DecodedInstruction& d) {
  FieldReader f{ImageReader(eeprom, address)};
  d.address = address;
  d.op = Instruction(f.bits(image::kInstructionBits));
  // Only the counts are cleared. When d is reused, fields the new format lacks and items beyond
  // the count keep their old values, so a caller must go by the format and the counts.
  d.operand_count = 0;
  d.count = 0;
  d.qualifier_count = 0;
  InstructionReader reader{f, d};
  for (image::Field field : image::instruction_format(d.op).fields()) reader.field(field);
  d.end = f.r.bit();
  return f.fault;
}

}  // namespace brimo::sim
