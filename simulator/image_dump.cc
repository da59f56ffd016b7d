/*
 * Turns a program image back into source text, with bit addresses and notes in trailing comments.
 * dump_image() first decodes the whole program into a vector, because labels need the jump targets
 * from every instruction and a FOR needs the bound kept in its NEXT. It then writes one line per
 * instruction: plain formats go through in_field_order(), the others through their own case. The
 * gosub_table and the EEPROM data follow, and a decoding fault is reported after the instructions
 * read before it.
 */
#include "simulator/image_dump.hh"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "image/instruction_format.hh"
#include "image/variable_code.hh"
#include "simulator/image_decoder.hh"

namespace brimo::sim {

using image::Field;
using image::Instruction;

namespace {

// The name a variable code has in the source.
std::string variable_name(uint8_t code) {
  return std::string(image::decode_variable(code).name.view());
}

// Indexed by operator code. A first = or =- in a LET is written without this table, and the
// decoder refuses both inside a chain.
constexpr std::array<const char*, 16> kAssignSpellings = {
    "-", "", "-", "+", "*", "**", "//", "/", "&/", "&", "|/", "|", "^/", "^", "MIN", "MAX"};
// Indexed by the low three bits of a condition, where 1 stands for less, 2 for greater and 4 for
// equal: 1 + 4 gives 5, which is <=. The decoder rejects 0 and 7.
constexpr std::array<const char*, 8> kComparisonSpellings = {"?", "<",  ">",  "<>",
                                                             "=", "<=", ">=", "?"};

std::string number(unsigned v) {
  return std::to_string(v);
}
std::string label(uint16_t address) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "L%u", unsigned(address));
  return buf;
}
std::string operand(const Operand& o) {
  return o.is_variable() ? variable_name(uint8_t(o.value)) : number(o.value);
}

// The DEBUG items that a descriptor was compiled from.
std::string debug_items(const uint8_t* d, const uint8_t* end) {
  // Plain characters gather in text until an item or the end closes them as one quoted string, so
  // strings and items keep their order.
  std::string out, text;
  auto item = [&](const std::string& s) {
    if (!text.empty()) {
      out += (out.empty() ? "" : ", ") + ("\"" + text + "\"");
      text.clear();
    }
    out += (out.empty() ? "" : ", ") + s;
  };
  static constexpr const char* kPrefix[] = {"", "$", "%", "@"};
  while (d < end && *d != image::descriptor::End) {
    const uint8_t b = *d;
    if (b == image::descriptor::Cls || b == image::descriptor::Cr) {
      item(b == image::descriptor::Cls ? "CLS" : "CR");
      ++d;
    } else if (b == image::descriptor::NamedItem) {
      // 3, name, " = ", [prefix character], 4, code, format, [quote], blank
      const uint8_t* v = d + 1;
      while (v < end && *v != image::descriptor::Value) ++v;
      // The marker, code and format must all lie before the end; otherwise the scan stops and what
      // was gathered so far is returned.
      if (v + 2 >= end) break;
      const uint8_t format = v[2] & 3;
      item(std::string(kPrefix[format]) + variable_name(v[1]));
      d = v + 3;
      if (format == 3 && d < end && *d == '"') ++d;
      if (d < end && *d == ' ') ++d;
    } else if ((b == '$' || b == '%') && d + 3 < end && d[1] == image::descriptor::Value &&
               (d[3] & 3) == (b == '$' ? 1 : 2)) {
      // A $ or % belongs to the item only when the format byte agrees, 1 or 2; otherwise it is
      // ordinary text. The bytes $, 4, code, 1 become #$ and the variable name, and all four are
      // passed over.
      item(std::string("#") + char(b) + variable_name(d[2]));
      d += 4;
      if (d < end && *d == ' ') ++d;
    } else if (b == image::descriptor::Value && d + 2 < end) {
      const uint8_t format = d[2] & 3;
      item(std::string("#") + kPrefix[format] + variable_name(d[1]));
      d += 3;
      if (format != 3 && d < end && *d == ' ') ++d;
    } else {
      text += char(b);
      ++d;
    }
  }
  if (!text.empty()) out += (out.empty() ? "" : ", ") + ("\"" + text + "\"");
  return out;
}

std::string debug_source(const DebugTable* debug, uint16_t key) {
  if (debug) {
    for (int i = 0; i < debug->entry_count; ++i) {
      const DebugEntry e = debug->entry(i);
      // Entries whose descriptor starts outside the store are passed over, and a matching one that
      // yields no items does not end the search.
      if (e.key != key || e.descriptor >= DebugTable::kStoreBytes) continue;
      const std::string items = debug_items(debug->store.data() + e.descriptor,
                                            debug->store.data() + DebugTable::kStoreBytes);
      if (!items.empty()) return "DEBUG " + items;
    }
  }
  // The image holds no items; any item gives the same instruction.
  return "DEBUG CR";
}

// A list as the source writes it: "(" item, item, ... ")".
template <class Item>
std::string list_of(const DecodedInstruction& d, Item item) {
  std::string s = "(";
  for (uint16_t k = 0; k < d.count; ++k) s += (k ? ", " : "") + item(d.items[k]);
  return s + ")";
}
std::string list_of_operands(const DecodedInstruction& d) {
  return list_of(d, [](const ListItem& it) { return operand(it.operand); });
}

// An instruction whose source is its word and its fields in image order,
// separated by commas; the implied fields are not written.
std::string in_field_order(const DecodedInstruction& i) {
  const image::InstructionFormat& format = image::instruction_format(i.op);
  std::string text = format.word;
  const char* separator = " ";
  // Counts the operand fields met so far, matching the order in which the decoder filled the
  // operands.
  size_t operands = 0;
  for (Field field : format.fields()) {
    std::string part;
    switch (field) {
      case Field::Operand:
        part = operand(i.operands[operands++]);
        break;
      case Field::Variable:
        part = variable_name(i.variable);
        break;
      case Field::Label:
        part = label(i.label);
        break;
      case Field::OperandList:
        part = list_of_operands(i);
        break;
      case Field::OperandPairList:
        // Each pair is stored second value first.
        part = list_of(
            i, [](const ListItem& it) { return operand(it.second) + ", " + operand(it.operand); });
        break;
      case Field::FlaggedOperandList:
        part = list_of(i, [](const ListItem& it) {
          return std::string(it.flag ? "#" : "") + operand(it.operand);
        });
        break;
      case Field::LabelList:
        part = list_of(i, [](const ListItem& it) { return label(it.label); });
        break;
      default:
        // Skipping here leaves the separator as it was, so a field that is not written leaves no
        // stray comma.
        continue;
    }
    text += separator + part;
    separator = ", ";
  }
  return text;
}

struct Line {
  uint16_t address;
  uint16_t end;
  std::string text;
  bool comment = false;
};

}  // namespace

std::string dump_image(const image::Bytes& bytes, const DebugTable* debug) {
  const Eeprom eeprom = eeprom_from_image(bytes);
  const ImageHeader header = read_header(eeprom);
  // Kept on the heap since it has room for 410 list items; each successful decode is copied into
  // the program.
  auto d = std::make_unique<DecodedInstruction>();

  // The program: from bit 19 up to the END that reaches the gosub_table.
  std::vector<DecodedInstruction> program;
  std::string fault;
  uint16_t at = image::kProgramStartBit;
  int gosubs = 0;
  while (true) {
    const DecodeFault f = decode_instruction(eeprom, at, *d);
    if (f != DecodeFault::None) {
      fault = std::string(decode_fault_text(f)) + " at bit " + number(at);
      break;
    }
    if (d->op == Instruction::Gosub) ++gosubs;
    program.push_back(*d);
    at = d->end;
    // An END inside the program does not stop the loop. With the table at bit 300, an END
    // finishing at bit 120 is passed, and one finishing at 300 is the last. Without such an END,
    // decoding runs on until a fault.
    if (d->op == Instruction::End && d->end >= header.table_bit()) break;
  }

  std::vector<bool> target(image::kImageBits + 1, false);
  for (const DecodedInstruction& i : program) {
    const image::InstructionFormat& format = image::instruction_format(i.op);
    // Loop addresses are left out: FOR and NEXT show the loop without a label.
    if (format.has(Field::Label)) target[i.label] = true;
    if (format.has(Field::LabelList))
      for (uint16_t k = 0; k < i.count; ++k) target[i.items[k].label] = true;
  }
  // A FOR and its NEXT meet at the loop address: the bit after the FOR.
  auto next_of = [&](const DecodedInstruction& f) -> const DecodedInstruction* {
    // A FOR ending at bit 60 pairs with the first later NEXT on the same variable that goes back
    // to 60. The pointer returned stays valid because the program vector no longer grows.
    for (const DecodedInstruction& n : program)
      if (n.op == Instruction::Next && n.label == f.end && n.variable == f.variable &&
          n.address > f.address)
        return &n;
    return nullptr;
  };
  auto for_of = [&](const DecodedInstruction& n) -> const DecodedInstruction* {
    for (const DecodedInstruction& f : program)
      if (f.op == Instruction::For && f.end == n.label && f.variable == n.variable &&
          n.address > f.address)
        return &f;
    return nullptr;
  };

  std::string out;
  char buf[160];
  std::snprintf(buf, sizeof buf, "' data limit %u, gosub_table at bit %u, %d GOSUB%s\n",
                header.data_limit, header.table_bit(), gosubs, gosubs == 1 ? "" : "s");
  out += buf;

  auto emit = [&](uint16_t address, const std::string& text, bool comment,
                  const std::string& note) {
    std::string lead = target[address] ? label(address) + ":" : "";
    // Long lists make long lines; nothing is cut.
    std::string line = lead;
    // An 11-bit label with its colon, at most L2047:, takes six characters, so this only pads and
    // never cuts.
    line.resize(8, ' ');
    // The label stays outside the comment, so jumps to a commented line still have their target.
    if (comment) line += "' ";
    line += text;
    if (line.size() < 48) line.resize(48, ' ');
    out += line + " ' " + number(address) + (note.empty() ? "" : " " + note) + "\n";
  };

  for (size_t n = 0; n < program.size(); ++n) {
    const DecodedInstruction& i = program[n];
    const image::InstructionFormat& format = image::instruction_format(i.op);
    const std::string word = format.word;
    std::string text;
    std::string note;
    bool comment = false;
    if (format.syntax == image::Syntax::Fields) {
      text = in_field_order(i);
      // The compiler adds the last END itself.
      if (i.op == Instruction::End && n + 1 == program.size() && fault.empty()) {
        text += "  (added by the compiler)";
        comment = true;
      }
    } else {
      switch (i.op) {
        case Instruction::Lookdown:
        case Instruction::Lookup:
          // The variable follows the list in the source.
          text = word + " " + operand(i.operands[0]) + ", " + list_of_operands(i) + ", " +
                 variable_name(i.variable);
          break;
        case Instruction::Serin: {
          text = word + " " + operand(i.operands[0]) + ", " + operand(i.operands[1]);
          if (i.qualifier_count > 0) {
            text += ", (";
            for (uint16_t k = 0; k < i.qualifier_count; ++k)
              text += (k ? ", " : "") + operand(i.items[k].operand);
            text += ")";
          }
          for (uint16_t k = i.qualifier_count; k < i.count; ++k)
            text += ", " + std::string(i.items[k].flag ? "#" : "") + variable_name(i.items[k].code);
          break;
        }
        case Instruction::Let: {
          const std::string dest = variable_name(i.variable);
          // With operator + and operand 5 the text is dest = dest + 5, as the stored operator
          // works on the variable itself; = and =- give dest = 5 and dest = -5.
          text = dest + " = ";
          if (i.number == uint8_t(image::AssignOperator::EqualMinus))
            text += "-" + operand(i.operands[0]);
          else if (i.number == uint8_t(image::AssignOperator::Equal))
            text += operand(i.operands[0]);
          else
            text += dest + " " + kAssignSpellings[i.number] + " " + operand(i.operands[0]);
          for (uint16_t k = 0; k < i.count; ++k)
            text += std::string(" ") + kAssignSpellings[i.items[k].code] + " " +
                    operand(i.items[k].operand);
          break;
        }
        case Instruction::For: {
          const DecodedInstruction* next = next_of(i);
          text = word + " " + variable_name(i.variable) + " = " + operand(i.operands[0]);
          if (!next) {
            // A loop left open: its bound is never read, any will do.
            text += " TO 0";
            note = "no NEXT";
            break;
          }
          // Operand 0 of the NEXT is the step and operand 1 or 2 the bound, by direction. Upward,
          // a constant step of 1 is left out; downward the step is written, so 1 gives STEP - 1.
          const bool up = next->number != 0;
          text += " TO " + operand(next->operands[up ? 1 : 2]);
          const Operand& step = next->operands[0];
          if (!up)
            text += " STEP - " + operand(step);
          else if (step.is_variable() || step.value != 1)
            text += " STEP " + operand(step);
          break;
        }
        case Instruction::Next:
          text = word + " " + variable_name(i.variable);
          // A NEXT that no FOR matches is written as a comment, keeping its loop address readable.
          if (!for_of(i)) {
            text += "  (loop at " + label(i.label) + ", no FOR)";
            comment = true;
          }
          break;
        case Instruction::If: {
          text = word;
          for (uint16_t k = 0; k < i.count; ++k) {
            const ListItem& c = i.items[k];
            // The connective is stored with the condition before it: an OR flag in condition 0
            // writes OR ahead of condition 1.
            if (k > 0) text += (i.items[k - 1].field & image::kConditionOr) ? " OR" : " AND";
            text += ' ';
            text += variable_name(c.code);
            text += ' ';
            text += kComparisonSpellings[c.field & 7];
            text += ' ';
            text += operand(c.operand);
          }
          text += " THEN ";
          text += label(i.label);
          break;
        }
        case Instruction::Debug:
          text = debug_source(debug, i.field_end);
          break;
        default:
          break;
      }
    }
    emit(i.address, text, comment, note);
  }
  if (!fault.empty()) out += "' " + fault + "\n";

  // gosub_table
  std::string table;
  // The number of entries comes from the GOSUBs decoded, so after a fault the list may be shorter
  // than the table.
  for (int n = 0; n < gosubs; ++n) {
    uint16_t r = 0;
    if (!gosub_entry(eeprom, n, r)) break;
    table += (n ? ", " : "") + number(unsigned(n)) + " " + label(r);
  }
  out += "' gosub_table: " + (table.empty() ? std::string("empty") : table) + "\n";

  // EEPROM data: locations below the data limit, in runs of nonzero bytes.
  const int data_limit = header.data_locations();
  out += "' EEPROM data below location " + number(unsigned(data_limit)) + ":\n";
  int location = 0;
  bool any = false;
  while (location < data_limit) {
    // A zero byte ends a run and is not listed. Bytes 5, 6, 0, 7 from location 0 give EEPROM 0,
    // (5, 6) and EEPROM 3, (7).
    if (eeprom[size_t(location)] == 0) {
      ++location;
      continue;
    }
    std::string run = "EEPROM " + number(unsigned(location)) + ", (";
    // A run stops at 16 bytes: 20 nonzero bytes from location 0 make one line of 16 and one
    // starting at location 16.
    for (int k = 0; k < 16 && location < data_limit && eeprom[size_t(location)] != 0;
         ++k, ++location)
      run += (k ? ", " : "") + number(eeprom[size_t(location)]);
    out += run + ")\n";
    any = true;
  }
  if (!any) out += "' none\n";
  return out;
}

}  // namespace brimo::sim
