#include "compiler/warnings.hh"

#include <bitset>
#include <string>
#include <string_view>

#include "compiler/compile_report.hh"
#include "image/variable_code.hh"

namespace brimo {

namespace {

using image::Instruction;
using image::VariableClass;

std::string number(uint32_t n) {
  return std::to_string(n);
}

std::string variable_name(uint8_t code) {
  return std::string(image::decode_variable(code).name.view());
}

uint16_t largest_value(VariableClass cls) {
  return cls == VariableClass::Bit ? 1 : cls == VariableClass::Byte ? 0xFF : 0xFFFF;
}

// "0 to 255", as a variable of the class holds.
std::string value_range(VariableClass cls) {
  return cls == VariableClass::Bit ? "0 or 1" : "0 to " + number(largest_value(cls));
}

void warn(Compiler& c, Warning warning, const Token& at, std::string message) {
  c.state.report->warn(warning, at.start, at.end, std::move(message));
}

// The instructions whose first operand is a pin, and whether the module
// takes only the pin number's low three bits.
bool takes_pin(Instruction instruction, bool& low_bits) {
  switch (instruction) {
    case Instruction::High:
    case Instruction::Low:
    case Instruction::Input:
    case Instruction::Output:
    case Instruction::Toggle:
    case Instruction::Reverse:
    case Instruction::Pwm:
    case Instruction::Pot:
    case Instruction::Pulsout:
    case Instruction::Pulsin:
    case Instruction::Button:
      low_bits = true;
      return true;
    case Instruction::Sound:
    case Instruction::Serout:
    case Instruction::Serin:
      low_bits = false;
      return true;
    default:
      return false;
  }
}

bool overlaps(uint8_t a, uint8_t b) {
  const image::Variable& x = image::decode_variable(a);
  const image::Variable& y = image::decode_variable(b);
  if (x.cls == VariableClass::Bit && y.cls == VariableClass::Bit) return a == b;
  auto last = [](const image::Variable& v) {
    return v.cls == VariableClass::Word ? v.byte() + 1 : v.byte();
  };
  return x.byte() <= last(y) && y.byte() <= last(x);
}

}  // namespace

void check_operand(Compiler& c, Instruction instruction, int index, const Token& operand) {
  if (!operand.is(TokenType::Constant)) return;
  CompileReport& report = *c.state.report;
  const uint16_t v = operand.value;
  bool low_bits = false;
  if (index == 0 && takes_pin(instruction, low_bits)) {
    if (v > 7 && report.wants(Warning::PinRange)) {
      std::string message = "Pin " + number(v) + " does not exist: the pins are 0 to 7";
      if (low_bits) message += ", and the module takes " + number(v) + " as pin " + number(v & 7);
      warn(c, Warning::PinRange, operand, std::move(message));
    }
    return;
  }
  if (!report.wants(Warning::ConstantCut)) return;
  const bool read = instruction == Instruction::Read, write = instruction == Instruction::Write;
  if ((read || write) && index == 0 && v > 0xFF) {
    warn(c, Warning::ConstantCut, operand,
         "EEPROM location " + number(v) + " does not fit in a byte: " +
             (read ? "READ reads" : "WRITE writes") + " location " + number(v & 0xFF));
  } else if (write && index == 1 && v > 0xFF) {
    warn(c, Warning::ConstantCut, operand,
         "WRITE stores a byte: " + number(v) + " is stored as " + number(v & 0xFF));
  } else if (instruction == Instruction::Nap && index == 0 && v > 7) {
    warn(c, Warning::ConstantCut, operand,
         "NAP takes 0 to 7: the module takes " + number(v) + " as " + number(v & 7));
  }
}

void check_assigned_constant(Compiler& c, uint8_t destination, const Token& value) {
  if (!value.is(TokenType::Constant) || !c.state.report->wants(Warning::ConstantCut)) return;
  const VariableClass cls = image::variable_class(destination);
  const uint16_t largest = largest_value(cls);
  if (value.value <= largest) return;
  warn(c, Warning::ConstantCut, value,
       variable_name(destination) + " holds " + value_range(cls) + ": " + number(value.value) +
           " is stored as " + number(value.value & largest));
}

void check_eeprom_location(Compiler& c, const Token& location) {
  if (location.value <= 0xFF || !c.state.report->wants(Warning::ConstantCut)) return;
  warn(c, Warning::ConstantCut, location,
       "EEPROM location " + number(location.value) +
           " does not fit in a byte: the data goes to location " + number(location.value & 0xFF));
}

void check_eeprom_data(Compiler& c, const Token& item) {
  // A string's characters are bytes already.
  if (item.value <= 0xFF || !c.state.report->wants(Warning::ConstantCut)) return;
  warn(
      c, Warning::ConstantCut, item,
      number(item.value) + " does not fit in a byte: the EEPROM gets " + number(item.value & 0xFF));
}

LoopEnd loop_end(uint8_t variable, bool up, uint16_t start, uint16_t to, uint16_t step) {
  // NEXT goes round again while low <= sum <= high.
  const uint16_t low = up ? start : to, high = up ? to : start;
  if (low > high) return LoopEnd::RunsOnce;
  const uint16_t add = up ? step : uint16_t(0 - step);
  const VariableClass cls = image::variable_class(variable);
  if (add == 0) {
    // The sum is the variable itself, which holds the start cut to its size.
    const uint16_t v = uint16_t(start & largest_value(cls));
    return low <= v && v <= high ? LoopEnd::NeverEnds : LoopEnd::Ends;
  }
  if (cls == VariableClass::Word) {
    // The sums run through every value of one residue class modulo the
    // largest power of two that divides the step.
    const uint32_t g = uint32_t(add & (0 - add));
    const uint32_t r = start % g;
    return low <= r && r + 0x10000 - g <= high ? LoopEnd::NeverEnds : LoopEnd::Ends;
  }
  // A bit or a byte: at most 256 values, each met once before the loop
  // either ends or goes round for ever.
  const uint16_t largest = largest_value(cls);
  std::bitset<256> seen;
  uint16_t v = uint16_t(start & largest);
  bool wrapped = false;
  for (;;) {
    if (seen[v]) return LoopEnd::NeverEnds;
    seen[v] = true;
    const uint16_t sum = uint16_t(v + add);
    if (sum < low || sum > high) return wrapped ? LoopEnd::Wraps : LoopEnd::Ends;
    wrapped = wrapped || sum > largest;
    v = uint16_t(sum & largest);
  }
}

void check_for(Compiler& c, const ForRecord& loop, const Token& start, const Token& to) {
  CompileState& s = c.state;
  CompileReport& report = *s.report;
  const std::string name = variable_name(loop.variable);
  if (report.wants(Warning::ForVariable)) {
    // The loops around this one, the nearest first.
    for (int i = s.for_depth - 2; i >= 0; --i) {
      const ForRecord& outer = s.for_stack[size_t(i)];
      if (outer.broken || !overlaps(outer.variable, loop.variable)) continue;
      const std::string outer_name = variable_name(outer.variable);
      const std::string line = number(report.line_of(outer.keyword_start));
      std::string message = "FOR counts " + name;
      if (outer.variable == loop.variable) {
        message += ", as the FOR around it on line ";
        message += line;
        message += " does";
      } else {
        message += ", which shares its RAM with ";
        message += outer_name;
        message += " that the FOR around it on line ";
        message += line;
        message += " counts";
      }
      report.warn(Warning::ForVariable, loop.keyword_start, loop.keyword_end, std::move(message),
                  "the loop that " + outer_name + " counts", outer.keyword_start,
                  outer.keyword_end);
      break;
    }
  }
  if (!report.wants(Warning::ForBound)) return;
  if (!start.is(TokenType::Constant) || !to.is(TokenType::Constant) ||
      loop.step.type != TokenType::Constant)
    return;
  const VariableClass cls = image::variable_class(loop.variable);
  const uint16_t largest = largest_value(cls);
  const std::string holds = name + " holds " + value_range(cls);
  switch (loop_end(loop.variable, loop.up, start.value, to.value, loop.step.value)) {
    case LoopEnd::NeverEnds:
      if (loop.step.value == 0) {
        warn(c, Warning::ForBound, to, "FOR never ends: STEP 0 leaves " + name + " as it is");
      } else if (loop.up && to.value > largest) {
        warn(c, Warning::ForBound, to,
             "FOR bound " + number(to.value) + " never reached: " + holds +
                 ", so the loop never ends");
      } else if (!loop.up && start.value > largest) {
        warn(c, Warning::ForBound, start,
             "FOR start " + number(start.value) + " does not fit " + name + ": " + holds +
                 ", so the loop never ends");
      } else {
        warn(c, Warning::ForBound, to,
             "FOR never ends: " + holds + ", so it wraps round and never passes " +
                 number(to.value));
      }
      return;
    case LoopEnd::RunsOnce:
      warn(c, Warning::ForBound, to,
           std::string("FOR counts ") + (loop.up ? "up" : "down") + " from " + number(start.value) +
               " and never reaches " + number(to.value) + ": the loop runs once");
      return;
    case LoopEnd::Wraps:
      if (loop.up) {
        warn(c, Warning::ForBound, to,
             "FOR bound " + number(to.value) + " never reached: " + holds +
                 ", and the loop ends once it wraps round");
        return;
      }
      break;
    case LoopEnd::Ends:
      break;
  }
  if (start.value > largest) {
    warn(c, Warning::ForBound, start,
         "FOR start " + number(start.value) + " does not fit " + name + ": " + holds +
             ", so the loop starts at " + number(start.value & largest));
  }
}

}  // namespace brimo
