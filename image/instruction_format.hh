#pragma once
// The instruction format, described once: each of the 32 instructions with
// its number (the 5 bits it begins with in the image), its word in the source
// and the fields that follow the number, in image order. The compiler writes
// instructions by it, the simulated module decodes them by it, the dump writes
// them back as source by it, and the keyword table takes the words and numbers
// from it.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace brimo::image {

// clang-format off
enum class Instruction : uint8_t {
  High = 0, Low, Input, Output, Toggle, Reverse, Pwm, Pot,
  Pulsout, Pulsin, For, Read, Write, Lookdown, Gosub, Pause,
  Random, Button, Sound, Serout, Serin, Let, Lookup, Next,
  If, Goto, Branch, Return, Nap, Sleep, Debug, End,
};
// clang-format on
inline constexpr int kInstructionCount = 32;

// The kinds of field; their widths are in image_format.hh.
enum class Field : uint8_t {
  Operand,         // a variable (0 and its code) or a constant (prefix and value)
  Variable,        // a 6-bit variable code
  Label,           // 11 bits: an address that the source names
  NextAddress,     // 11 bits: the address of the following instruction; implied
  LoopAddress,     // NEXT, 11 bits: the address just after its FOR; implied
  GosubNumber,     // GOSUB, 4 bits: how many GOSUBs come before it; implied
  Direction,       // NEXT, 1 bit: 1 counting up, 0 down
  AssignOperator,  // LET, 4 bits: the first operator
  // Lists: the items, each followed by a 1 bit when another item follows and
  // by a 0 bit when it is the last.
  OperandList,         // an operand an item
  OperandPairList,     // SOUND: two operands an item, the source's second first
  FlaggedOperandList,  // SEROUT: an operand and a 1-bit flag (`#`) an item
  LabelList,           // BRANCH: an 11-bit label an item
  // The rest of a LET: for each further operator a 1 bit, the operand and
  // the 4-bit operator; then a 0 bit.
  AssignChain,
  // IF: comparisons, each the right side (an operand), the left side (a
  // variable) and the 5-bit condition field, up to one without kConditionMore.
  Conditions,
  // SERIN: a 1-bit form. Form 1: the first qualifier (an operand), 11 bits
  // holding the address after them, then for each further qualifier a 1 bit
  // and the operand, then a 0 bit. Form 0: one variable item. Then, for each
  // further variable item, a 1 bit and the item; then a 0 bit. A variable
  // item is a 1-bit flag (`#`) and a variable.
  SerinItems,
};

// How the source spells an instruction: its fields in image order, separated
// by commas, without the implied ones; or a syntax of its own.
enum class Syntax : uint8_t { Fields, Own };

struct InstructionFormat {
  Instruction number;
  const char* word;
  Syntax syntax;
  std::array<Field, 7> field_list;
  uint8_t field_count;

  constexpr std::span<const Field> fields() const { return {field_list.data(), field_count}; }
  constexpr bool has(Field field) const {
    for (Field f : fields())
      if (f == field) return true;
    return false;
  }
};

// The table's rows, written with short names.
namespace instruction_rows {
constexpr InstructionFormat row(Instruction number, const char* word, Syntax syntax,
                                std::initializer_list<Field> fields) {
  InstructionFormat f{number, word, syntax, {}, 0};
  for (Field field : fields) f.field_list[f.field_count++] = field;
  return f;
}
using I = Instruction;
using F = Field;
using S = Syntax;
constexpr F Op = F::Operand;
constexpr F Var = F::Variable;

// clang-format off
// In instruction number order.
inline constexpr std::array<InstructionFormat, kInstructionCount> kInstructionFormats = {{
    row(I::High,     "HIGH",     S::Fields, {Op}),
    row(I::Low,      "LOW",      S::Fields, {Op}),
    row(I::Input,    "INPUT",    S::Fields, {Op}),
    row(I::Output,   "OUTPUT",   S::Fields, {Op}),
    row(I::Toggle,   "TOGGLE",   S::Fields, {Op}),
    row(I::Reverse,  "REVERSE",  S::Fields, {Op}),
    row(I::Pwm,      "PWM",      S::Fields, {Op, Op, Op}),
    row(I::Pot,      "POT",      S::Fields, {Op, Op, Var}),
    row(I::Pulsout,  "PULSOUT",  S::Fields, {Op, Op}),
    row(I::Pulsin,   "PULSIN",   S::Fields, {Op, Op, Var}),
    // FOR variable = start TO bound [STEP [-] step]: the rest is in its NEXT.
    row(I::For,      "FOR",      S::Own,    {Op, Var}),
    row(I::Read,     "READ",     S::Fields, {F::NextAddress, Op, Var}),
    row(I::Write,    "WRITE",    S::Fields, {F::NextAddress, Op, Op}),
    // LOOKDOWN value, (list), variable: the variable comes first in the image.
    row(I::Lookdown, "LOOKDOWN", S::Own,    {Op, Var, F::OperandList}),
    row(I::Gosub,    "GOSUB",    S::Fields, {F::GosubNumber, F::Label}),
    row(I::Pause,    "PAUSE",    S::Fields, {Op}),
    row(I::Random,   "RANDOM",   S::Fields, {Var}),
    row(I::Button,   "BUTTON",   S::Fields, {Op, Op, Op, Op, Var, Op, F::Label}),
    row(I::Sound,    "SOUND",    S::Fields, {Op, F::OperandPairList}),
    row(I::Serout,   "SEROUT",   S::Fields, {Op, Op, F::FlaggedOperandList}),
    row(I::Serin,    "SERIN",    S::Own,    {Op, Op, F::SerinItems}),
    // [LET] variable = value {operator value}: the first value, the
    // variable, the first operator, the chain of the others.
    row(I::Let,      "LET",      S::Own,    {Op, Var, F::AssignOperator, F::AssignChain}),
    row(I::Lookup,   "LOOKUP",   S::Own,    {Op, Var, F::OperandList}),
    // NEXT [variable]: step, variable, direction, the two bounds (the TO
    // value first counting up, the start value first counting down), loop.
    row(I::Next,     "NEXT",     S::Own,    {Op, Var, F::Direction, Op, Op, F::LoopAddress}),
    row(I::If,       "IF",       S::Own,    {F::Conditions, F::Label}),
    row(I::Goto,     "GOTO",     S::Fields, {F::Label}),
    row(I::Branch,   "BRANCH",   S::Fields, {Op, F::LabelList}),
    row(I::Return,   "RETURN",   S::Fields, {}),
    row(I::Nap,      "NAP",      S::Fields, {F::NextAddress, Op}),
    row(I::Sleep,    "SLEEP",    S::Fields, {F::NextAddress, Op}),
    // DEBUG items: they go to the DebugTable; the address is the record key.
    row(I::Debug,    "DEBUG",    S::Own,    {F::NextAddress}),
    row(I::End,      "END",      S::Fields, {}),
}};
// clang-format on

constexpr bool in_number_order() {
  for (int i = 0; i < kInstructionCount; ++i)
    if (int(kInstructionFormats[size_t(i)].number) != i) return false;
  return true;
}
static_assert(in_number_order(), "the instruction table is indexed by instruction number");
}  // namespace instruction_rows
using instruction_rows::kInstructionFormats;

constexpr const InstructionFormat& instruction_format(Instruction instruction) {
  return kInstructionFormats[size_t(instruction)];
}

// What another part of the program does for each instruction (the module
// executes it, the dump writes its source), as a table in instruction number
// order like the one above, so that the instruction's number indexes it.
template <class Handler>
struct InstructionEntry {
  Instruction op;
  Handler handler;
};
template <class Handler>
using InstructionTable = std::array<InstructionEntry<Handler>, kInstructionCount>;

template <class Handler>
constexpr bool in_instruction_order(const InstructionTable<Handler>& table) {
  for (size_t i = 0; i < table.size(); ++i)
    if (size_t(table[i].op) != i) return false;
  return true;
}

}  // namespace brimo::image
