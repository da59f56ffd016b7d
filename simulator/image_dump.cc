#include "simulator/image_dump.hh"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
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

// A text byte the dump writes in its place: one that a terminal would take
// as a control (DEL and 0x80 to 0x9F, which are letters of the PC character
// set but controls to a terminal in an 8-bit mode; the compiler takes no
// byte below 32 into a text).
constexpr char kShownForControl = '?';
bool control_byte(uint8_t b) {
  return b < 0x20 || (b >= 0x7F && b < 0xA0);
}

// The DEBUG items that a descriptor was compiled from. The text bytes that
// are shown as '?' go to `replaced`.
std::string debug_items(const uint8_t* d, const uint8_t* end, std::vector<uint8_t>& replaced) {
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
      if (v + 2 >= end) break;
      const uint8_t format = v[2] & 3;
      item(std::string(kPrefix[format]) + variable_name(v[1]));
      d = v + 3;
      if (format == 3 && d < end && *d == '"') ++d;
      if (d < end && *d == ' ') ++d;
    } else if ((b == '$' || b == '%') && d + 3 < end && d[1] == image::descriptor::Value &&
               (d[3] & 3) == (b == '$' ? 1 : 2)) {
      item(std::string("#") + char(b) + variable_name(d[2]));
      d += 4;
      if (d < end && *d == ' ') ++d;
    } else if (b == image::descriptor::Value && d + 2 < end) {
      const uint8_t format = d[2] & 3;
      item(std::string("#") + kPrefix[format] + variable_name(d[1]));
      d += 3;
      if (format != 3 && d < end && *d == ' ') ++d;
    } else if (control_byte(b)) {
      text += kShownForControl;
      replaced.push_back(b);
      ++d;
    } else {
      text += char(b);
      ++d;
    }
  }
  if (!text.empty()) out += (out.empty() ? "" : ", ") + ("\"" + text + "\"");
  return out;
}

// The DEBUG statement as source, and a note naming the text bytes written
// as '?'. The image is the same whatever the text: it holds no items.
std::pair<std::string, std::string> debug_source(const DebugTable* debug, uint16_t key) {
  if (debug) {
    for (int i = 0; i < debug->entry_count; ++i) {
      const DebugEntry e = debug->entry(i);
      if (e.key != key || e.descriptor >= DebugTable::kStoreBytes) continue;
      std::vector<uint8_t> replaced;
      const std::string items =
          debug_items(debug->store.data() + e.descriptor,
                      debug->store.data() + DebugTable::kStoreBytes, replaced);
      if (items.empty()) continue;
      std::string note;
      if (!replaced.empty()) {
        note += kShownForControl;
        note += replaced.size() > 1 ? " for text bytes " : " for text byte ";
        for (size_t k = 0; k < replaced.size(); ++k) {
          if (k > 0) note += ", ";
          note += number(replaced[k]);
        }
      }
      return {"DEBUG " + items, note};
    }
  }
  // The image holds no items; any item gives the same instruction.
  return {"DEBUG CR", ""};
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

// The program as the dump reads it: the instructions from bit 19 up to the
// END that reaches the gosub_table, or up to one that cannot be decoded.
struct Listing {
  std::vector<DecodedInstruction> program;
  std::string fault;  // why the decoding stopped early
  int gosubs = 0;
  std::vector<bool> target;  // the bit addresses something jumps to
  const DebugTable* debug = nullptr;

  // A FOR and its NEXT meet at the loop address: the bit after the FOR.
  const DecodedInstruction* next_of(const DecodedInstruction& f) const {
    for (const DecodedInstruction& n : program)
      if (n.op == Instruction::Next && n.label == f.end && n.variable == f.variable &&
          n.address > f.address)
        return &n;
    return nullptr;
  }
  const DecodedInstruction* for_of(const DecodedInstruction& n) const {
    for (const DecodedInstruction& f : program)
      if (f.op == Instruction::For && f.end == n.label && f.variable == n.variable &&
          n.address > f.address)
        return &f;
    return nullptr;
  }
  bool last(const DecodedInstruction& i) const { return &i == &program.back(); }
};

Listing read_program(const Eeprom& eeprom, const ImageHeader& header, const DebugTable* debug) {
  Listing listing;
  listing.debug = debug;
  auto d = std::make_unique<DecodedInstruction>();
  uint16_t at = image::kProgramStartBit;
  while (true) {
    const DecodeFault f = decode_instruction(eeprom, at, *d);
    if (f != DecodeFault::None) {
      listing.fault = std::string(decode_fault_text(f)) + " at bit " + number(at);
      break;
    }
    if (d->op == Instruction::Gosub) ++listing.gosubs;
    listing.program.push_back(*d);
    at = d->end;
    if (d->op == Instruction::End && d->end >= header.table_bit()) break;
  }
  listing.target.assign(image::kImageBits + 1, false);
  for (const DecodedInstruction& i : listing.program) {
    const image::InstructionFormat& format = image::instruction_format(i.op);
    if (format.has(Field::Label)) listing.target[i.label] = true;
    if (format.has(Field::LabelList))
      for (uint16_t k = 0; k < i.count; ++k) listing.target[i.items[k].label] = true;
  }
  return listing;
}

// One instruction as source: the text, a note for the line's comment, and
// whether the text itself is comment (what is no statement of the source).
struct Source {
  Source(std::string text = {}, std::string note = {}, bool comment = false)
      : text(std::move(text)), note(std::move(note)), comment(comment) {}
  std::string text;
  std::string note;
  bool comment;
};

// The source of each instruction, named by it where it has a syntax of its
// own; the others are their word and fields in order.
struct InstructionSources {
  using Writer = Source (*)(const Listing& listing, const DecodedInstruction& i);

  static Source fields(const Listing&, const DecodedInstruction& i) { return {in_field_order(i)}; }
  static Source end(const Listing& listing, const DecodedInstruction& i) {
    Source s{in_field_order(i)};
    // The compiler adds the last END itself.
    if (listing.last(i) && listing.fault.empty()) {
      s.text += "  (added by the compiler)";
      s.comment = true;
    }
    return s;
  }
  static std::string word(const DecodedInstruction& i) {
    return image::instruction_format(i.op).word;
  }
  // LOOKDOWN and LOOKUP: the variable follows the list in the source.
  static Source listed(const DecodedInstruction& i) {
    return {word(i) + " " + operand(i.operands[0]) + ", " + list_of_operands(i) + ", " +
            variable_name(i.variable)};
  }
  static Source lookdown(const Listing&, const DecodedInstruction& i) { return listed(i); }
  static Source lookup(const Listing&, const DecodedInstruction& i) { return listed(i); }
  static Source serin(const Listing&, const DecodedInstruction& i) {
    std::string text = word(i) + " " + operand(i.operands[0]) + ", " + operand(i.operands[1]);
    if (i.qualifier_count > 0) {
      text += ", (";
      for (uint16_t k = 0; k < i.qualifier_count; ++k)
        text += (k ? ", " : "") + operand(i.items[k].operand);
      text += ")";
    }
    for (uint16_t k = i.qualifier_count; k < i.count; ++k)
      text += ", " + std::string(i.items[k].flag ? "#" : "") + variable_name(i.items[k].code);
    return {text};
  }
  static Source let(const Listing&, const DecodedInstruction& i) {
    const std::string dest = variable_name(i.variable);
    std::string text = dest + " = ";
    if (i.number == uint8_t(image::AssignOperator::EqualMinus))
      text += "-" + operand(i.operands[0]);
    else if (i.number == uint8_t(image::AssignOperator::Equal))
      text += operand(i.operands[0]);
    else
      text += dest + " " + kAssignSpellings[i.number] + " " + operand(i.operands[0]);
    for (uint16_t k = 0; k < i.count; ++k)
      text +=
          std::string(" ") + kAssignSpellings[i.items[k].code] + " " + operand(i.items[k].operand);
    return {text};
  }
  static Source for_(const Listing& listing, const DecodedInstruction& i) {
    const DecodedInstruction* next = listing.next_of(i);
    Source s{word(i) + " " + variable_name(i.variable) + " = " + operand(i.operands[0])};
    if (!next) {
      // A loop left open: its bound is never read, any will do.
      s.text += " TO 0";
      s.note = "no NEXT";
      return s;
    }
    const bool up = next->number != 0;
    s.text += " TO " + operand(next->operands[up ? 1 : 2]);
    const Operand& step = next->operands[0];
    if (!up)
      s.text += " STEP - " + operand(step);
    else if (step.is_variable() || step.value != 1)
      s.text += " STEP " + operand(step);
    return s;
  }
  static Source next(const Listing& listing, const DecodedInstruction& i) {
    Source s{word(i) + " " + variable_name(i.variable)};
    if (!listing.for_of(i)) {
      s.text += "  (loop at " + label(i.label) + ", no FOR)";
      s.comment = true;
    }
    return s;
  }
  static Source if_(const Listing&, const DecodedInstruction& i) {
    std::string text = word(i);
    for (uint16_t k = 0; k < i.count; ++k) {
      const ListItem& c = i.items[k];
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
    return {text};
  }
  static Source debug(const Listing& listing, const DecodedInstruction& i) {
    auto [text, note] = debug_source(listing.debug, i.field_end);
    return {text, note};
  }

  static constexpr image::InstructionTable<Writer> kTable = {{
      {Instruction::High, fields},    {Instruction::Low, fields},
      {Instruction::Input, fields},   {Instruction::Output, fields},
      {Instruction::Toggle, fields},  {Instruction::Reverse, fields},
      {Instruction::Pwm, fields},     {Instruction::Pot, fields},
      {Instruction::Pulsout, fields}, {Instruction::Pulsin, fields},
      {Instruction::For, for_},       {Instruction::Read, fields},
      {Instruction::Write, fields},   {Instruction::Lookdown, lookdown},
      {Instruction::Gosub, fields},   {Instruction::Pause, fields},
      {Instruction::Random, fields},  {Instruction::Button, fields},
      {Instruction::Sound, fields},   {Instruction::Serout, fields},
      {Instruction::Serin, serin},    {Instruction::Let, let},
      {Instruction::Lookup, lookup},  {Instruction::Next, next},
      {Instruction::If, if_},         {Instruction::Goto, fields},
      {Instruction::Branch, fields},  {Instruction::Return, fields},
      {Instruction::Nap, fields},     {Instruction::Sleep, fields},
      {Instruction::Debug, debug},    {Instruction::End, end},
  }};
};

// Each instruction of its own syntax has a writer of its own, and only those.
constexpr bool own_syntax_has_own_writer() {
  for (const auto& e : InstructionSources::kTable) {
    const bool own = image::instruction_format(e.op).syntax == image::Syntax::Own;
    if (own == (e.handler == InstructionSources::fields || e.handler == InstructionSources::end))
      return false;
  }
  return true;
}
static_assert(image::in_instruction_order(InstructionSources::kTable),
              "the writer table is indexed by instruction number");
static_assert(own_syntax_has_own_writer(), "a syntax of its own needs a writer of its own");

std::string header_line(const ImageHeader& header, int gosubs) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "' data limit %u, gosub_table at bit %u, %d GOSUB%s\n",
                header.data_limit, header.table_bit(), gosubs, gosubs == 1 ? "" : "s");
  return buf;
}

// An instruction's line: its label where something jumps to it, the source
// (as comment where it is none), and its bit address.
std::string instruction_line(const Listing& listing, const DecodedInstruction& i) {
  const Source s = InstructionSources::kTable[size_t(i.op)].handler(listing, i);
  std::string line = listing.target[i.address] ? label(i.address) + ":" : "";
  // Long lists make long lines; nothing is cut.
  line.resize(8, ' ');
  if (s.comment) line += "' ";
  line += s.text;
  if (line.size() < 48) line.resize(48, ' ');
  return line + " ' " + number(i.address) + (s.note.empty() ? "" : " " + s.note) + "\n";
}

std::string gosub_table_line(const Eeprom& eeprom, int gosubs) {
  std::string table;
  for (int n = 0; n < gosubs; ++n) {
    uint16_t r = 0;
    if (!gosub_entry(eeprom, n, r)) break;
    table += (n ? ", " : "") + number(unsigned(n)) + " " + label(r);
  }
  return "' gosub_table: " + (table.empty() ? std::string("empty") : table) + "\n";
}

// The EEPROM data: locations below the data limit, in runs of nonzero bytes.
std::string data_lines(const Eeprom& eeprom, const ImageHeader& header) {
  const int data_limit = header.data_locations();
  std::string out = "' EEPROM data below location " + number(unsigned(data_limit)) + ":\n";
  int location = 0;
  bool any = false;
  while (location < data_limit) {
    if (eeprom[size_t(location)] == 0) {
      ++location;
      continue;
    }
    std::string run = "EEPROM " + number(unsigned(location)) + ", (";
    for (int k = 0; k < 16 && location < data_limit && eeprom[size_t(location)] != 0;
         ++k, ++location)
      run += (k ? ", " : "") + number(eeprom[size_t(location)]);
    out += run + ")\n";
    any = true;
  }
  if (!any) out += "' none\n";
  return out;
}

}  // namespace

std::vector<std::pair<uint16_t, std::string>> dump_statements(const image::Bytes& bytes,
                                                              const DebugTable* debug) {
  const Eeprom eeprom = eeprom_from_image(bytes);
  const Listing listing = read_program(eeprom, read_header(eeprom), debug);
  std::vector<std::pair<uint16_t, std::string>> out;
  for (const DecodedInstruction& i : listing.program)
    out.emplace_back(i.address, InstructionSources::kTable[size_t(i.op)].handler(listing, i).text);
  return out;
}

std::string dump_image(const image::Bytes& bytes, const DebugTable* debug) {
  const Eeprom eeprom = eeprom_from_image(bytes);
  const ImageHeader header = read_header(eeprom);
  const Listing listing = read_program(eeprom, header, debug);
  std::string out = header_line(header, listing.gosubs);
  for (const DecodedInstruction& i : listing.program) out += instruction_line(listing, i);
  if (!listing.fault.empty()) out += "' " + listing.fault + "\n";
  out += gosub_table_line(eeprom, listing.gosubs);
  out += data_lines(eeprom, header);
  return out;
}

}  // namespace brimo::sim
