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
#include "fixtures/program_generator.hh"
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

using testing::ProgramGenerator;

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
