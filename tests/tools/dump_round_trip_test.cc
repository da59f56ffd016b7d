// brimoc dump's promise: every image the compiler makes dumps to source that
// compiles back to the same image. Checked over the examples and over random
// programs that use every instruction and operand form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile_program.hh"
#include "compiler/compiler.hh"
#include "editor/text_buffer.hh"
#include "simulator/image_dump.hh"
#include "text/case_tables.hh"

namespace brimo::sim {
namespace {

struct Compile {
  std::unique_ptr<TextBuffer> text = std::make_unique<TextBuffer>();
  std::unique_ptr<Compiler> compiler = std::make_unique<Compiler>();
  CaseTables cases = case_tables_for(437);

  // The source as a file load leaves it: line ends as separators.
  const CompileResult& operator()(const std::string& source) {
    std::string bytes = source;
    std::replace(bytes.begin(), bytes.end(), '\n', '\r');
    text->load_disk_form(reinterpret_cast<uint8_t*>(bytes.data()), uint16_t(bytes.size()));
    return compile_program(*text, cases, *compiler);
  }
};

// Compiles, dumps (with and without the DEBUG table), compiles the dump and
// compares the images. A source without aliases gets its DEBUG descriptors
// back byte for byte; an alias's name comes back as the variable's own.
void expect_round_trip(const std::string& source, bool same_descriptors) {
  Compile first, again;
  const CompileResult& original = first(source);
  for (const DebugTable* table : {&original.debug, static_cast<const DebugTable*>(nullptr)}) {
    const std::string dumped = dump_image(original.image, table);
    try {
      const CompileResult& back = again(dumped);
      EXPECT_EQ(back.image, original.image) << "source:\n" << source << "\ndump:\n" << dumped;
      EXPECT_EQ(back.program_bits, original.program_bits);
      if (table) {
        EXPECT_EQ(back.debug.entry_count, original.debug.entry_count);
        if (same_descriptors) {
          EXPECT_EQ(back.debug.store, original.debug.store) << "source:\n"
                                                            << source << "\ndump:\n"
                                                            << dumped;
        }
      }
    } catch (const CompileError& e) {
      ADD_FAILURE() << "the dump does not compile: " << e.message << "\nsource:\n"
                    << source << "\ndump:\n"
                    << dumped;
    }
  }
}

TEST(DumpRoundTrip, EveryExample) {
  int examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(BRIMO_SOURCE_DIR "/examples")) {
    if (entry.path().extension() != ".bas") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string source;
    for (char c : s.str())
      if (c != '\r') source += c;
    SCOPED_TRACE(entry.path().filename().string());
    expect_round_trip(source, source.find("SYMBOL") == std::string::npos);
    ++examples;
  }
  EXPECT_GE(examples, 6);
}

// An image filled to its last bit: the gosub_table address (2048) no longer
// fits its 11 bits and the data limit wraps, so neither may be read as given.
// One source has no GOSUB, the other ends in one whose table entry is the last
// 11 bits; both hold an END of their own before the last instruction.
TEST(DumpRoundTrip, ProgramFillingTheWholeImage) {
  auto pauses = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "PAUSE 1000\n";
    return s;
  };
  // 19 + 16 + 5 + 82 x 24 + 5 + 9 + 16 + 5, and the final END: 2048 bits.
  const std::string no_gosub =
      "x: GOTO x\nEND\n" + pauses(82) + "RETURN\nHIGH 1\nHIGH 20\nRETURN\n";
  // 19 + 16 + 5 + 81 x 24 + 16 + 12 + 20, the final END and one table entry.
  const std::string one_gosub = "x: GOTO x\nEND\n" + pauses(81) + "GOTO x\nHIGH 5\nGOSUB x\n";
  for (const std::string& source : {no_gosub, one_gosub}) {
    Compile probe;
    ASSERT_EQ(probe(source).program_bits, 2048);
    expect_round_trip(source, true);
  }
}

// Random programs: every instruction, every operand width, every variable.
class ProgramGenerator {
 public:
  explicit ProgramGenerator(uint32_t seed) : rng_(seed) {}

  std::string program() {
    std::string out;
    open_fors_.clear();
    gosubs_ = 0;
    const int statements = pick(3, 30);
    std::vector<int> label_at;
    for (int l = 0; l < kLabels; ++l) label_at.push_back(pick(0, statements));
    for (int n = 0; n <= statements; ++n) {
      for (int l = 0; l < kLabels; ++l)
        if (label_at[size_t(l)] == n) out += "lab" + std::to_string(l) + ":\n";
      if (n < statements) out += statement() + "\n";
    }
    while (!open_fors_.empty() && chance(2)) out += next_statement() + "\n";
    if (chance(2))
      out += "EEPROM " + std::to_string(pick(0, 100)) + ", (" + constant() + ", \"Ab c\")\n";
    if (chance(3)) out += "EEPROM (" + constant() + ")\n";
    return out;
  }

 private:
  static constexpr int kLabels = 4;

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int one_in) { return pick(1, one_in) == 1; }

  std::string variable() {
    static const char* kNames[] = {"PORT", "W0",   "W1",   "W2",   "W3",   "W4",   "W5",   "W6",
                                   "PINS", "DIRS", "B0",   "B1",   "B2",   "B3",   "B4",   "B5",
                                   "B6",   "B7",   "B8",   "B9",   "B10",  "B11",  "B12",  "B13",
                                   "PIN0", "PIN7", "DIR0", "DIR5", "BIT0", "BIT9", "BIT15"};
    return kNames[pick(0, int(std::size(kNames)) - 1)];
  }
  std::string constant() {
    switch (pick(0, 5)) {
      case 0:
        return std::to_string(pick(0, 1));
      case 1:
        return std::to_string(pick(2, 15));
      case 2:
        return std::to_string(pick(16, 255));
      case 3:
        return std::to_string(pick(256, 65535));
      case 4:
        return "$" + std::string(1, "0123456789ABCDEF"[pick(0, 15)]) + "F";
      default:
        return "N2400";
    }
  }
  std::string value() { return chance(3) ? variable() : constant(); }
  std::string label() { return "lab" + std::to_string(pick(0, kLabels - 1)); }
  template <class F>
  std::string list(int lo, int hi, F&& item) {
    std::string s = "(";
    const int n = pick(lo, hi);
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + item();
    return s + ")";
  }
  std::string debug_item() {
    static const char* kForms[] = {"", "$", "%", "@", "#", "#$", "#%", "#@"};
    switch (pick(0, 5)) {
      case 0:
        return "\"x: 1'\"";
      case 1:
        return chance(2) ? "CLS" : "CR";
      default:
        return kForms[pick(0, 7)] + variable();
    }
  }
  std::string next_statement() {
    const std::string v = open_fors_.back();
    open_fors_.pop_back();
    return chance(2) ? "NEXT" : "NEXT " + v;
  }
  std::string statement() {
    static const char* kOps[] = {"-", "+",  "*", "**", "//", "/",   "&/",
                                 "&", "|/", "|", "^/", "^",  "MIN", "MAX"};
    static const char* kCmp[] = {"<", ">", "<>", "=", "<=", ">=", "><", "=<", "=>"};
    static const char* kOneOperand[] = {"HIGH",    "LOW",   "INPUT", "OUTPUT", "TOGGLE",
                                        "REVERSE", "PAUSE", "NAP",   "SLEEP"};
    switch (pick(0, 22)) {
      case 0:
        return std::string(kOneOperand[pick(0, 8)]) + " " + value();
      case 1:
        return "PWM " + value() + ", " + value() + ", " + value();
      case 2:
        return (chance(2) ? "POT " : "PULSIN ") + value() + ", " + value() + ", " + variable();
      case 3:
        return "PULSOUT " + value() + ", " + value();
      case 4:
        return "READ " + value() + ", " + variable();
      case 5:
        return "WRITE " + value() + ", " + value();
      case 6:
        return std::string(chance(2) ? "LOOKUP " : "LOOKDOWN ") + value() + ", " +
               list(1, 5, [&] { return value(); }) + ", " + variable();
      case 7:
        if (gosubs_ == 16) return "RETURN";
        ++gosubs_;
        return "GOSUB " + label();
      case 8:
        return "RANDOM " + variable();
      case 9:
        return "BUTTON " + value() + ", " + value() + ", " + value() + ", " + value() + ", " +
               variable() + ", " + value() + ", " + label();
      case 10:
        return "SOUND " + value() + ", " + list(1, 3, [&] { return value() + ", " + value(); });
      case 11:
        return "SEROUT " + value() + ", " + value() + ", " +
               list(1, 4, [&] { return (chance(2) ? "#" : "") + value(); });
      case 12: {
        std::string s = "SERIN " + value() + ", " + value();
        const bool qualifiers = chance(2);
        if (qualifiers) s += ", " + list(1, 3, [&] { return value(); });
        const int vars = pick(qualifiers ? 0 : 1, 3);
        for (int i = 0; i < vars; ++i) s += ", " + std::string(chance(2) ? "#" : "") + variable();
        return s;
      }
      case 13:
      case 14: {
        const std::string dest = variable();
        std::string s = (chance(4) ? "LET " : "") + dest + " =";
        const int form = pick(0, 2);
        if (form == 0)
          s += " -" + value();
        else if (form == 1)
          s += " " + dest + " " + kOps[pick(0, 13)] + " " + value();
        else
          s += " " + constant();
        const int pairs = pick(0, 3);
        for (int i = 0; i < pairs; ++i) s += std::string(" ") + kOps[pick(0, 13)] + " " + value();
        return s;
      }
      case 15: {
        std::string s = "IF";
        const int n = pick(1, 3);
        for (int i = 0; i < n; ++i) {
          if (i) s += chance(2) ? " AND" : " OR";
          s += " " + variable() + " " + kCmp[pick(0, 8)] + " " + value();
        }
        return s + " THEN " + label();
      }
      case 16:
        return "GOTO " + label();
      case 17:
        return "BRANCH " + value() + ", " + list(1, 4, [&] { return label(); });
      case 18:
        return chance(3) ? "RETURN" : "END";
      case 19: {
        std::string s = "DEBUG " + debug_item();
        const int more = pick(0, 3);
        for (int i = 0; i < more; ++i) s += ", " + debug_item();
        return s;
      }
      case 20:
      case 21: {
        if (open_fors_.size() == 8 || (!open_fors_.empty() && chance(2))) return next_statement();
        const std::string v = variable();
        open_fors_.push_back(v);
        std::string s = "FOR " + v + " = " + value() + " TO " + value();
        if (chance(2)) s += std::string(" STEP ") + (chance(2) ? "- " : "") + value();
        return s;
      }
      default:
        return "HIGH 1 : LOW " + value();
    }
  }

  std::mt19937 rng_;
  std::vector<std::string> open_fors_;
  int gosubs_ = 0;
};

TEST(DumpRoundTrip, RandomProgramsThatCompile) {
  ProgramGenerator generator(20261222);
  int compiled = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string source = generator.program();
    {
      Compile probe;
      try {
        probe(source);
      } catch (const CompileError&) {
        continue;  // EEPROM full and the like: not an image the compiler makes
      }
    }
    expect_round_trip(source, true);
    ++compiled;
    if (HasFailure()) break;
  }
  EXPECT_GT(compiled, 200);
}

}  // namespace
}  // namespace brimo::sim
