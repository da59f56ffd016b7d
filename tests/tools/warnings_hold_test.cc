// What the compiler's warnings say about a program is what the simulated
// module then does: a FOR said to never end runs on, one said to run once
// runs once, one said nothing of ends; statements said to be unreachable
// never run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "compiler/diagnostics.hh"
#include "fixtures/compiler_fixture.hh"
#include "fixtures/program_generator.hh"
#include "simulator/image_decoder.hh"
#include "simulator/interpreter.hh"

namespace brimo::sim {
namespace {

struct Compiled {
  std::unique_ptr<testing::SourceText> text = std::make_unique<testing::SourceText>();
  std::unique_ptr<Compiler> compiler = std::make_unique<Compiler>();
  CaseTables cases = case_tables_for(437);
  CompileOutcome outcome;
  Eeprom eeprom{};

  bool compile_source(const std::string& source) {
    testing::load_text(*text, source);
    compile(*text, cases, *compiler, {}, outcome);
    if (!outcome.ok()) return false;
    eeprom = eeprom_from_image(compiler->result.image);
    return true;
  }
  std::string warnings_of(Warning w) const {
    std::string said;
    for (const Diagnostic& d : outcome.diagnostics)
      if (d.severity == Severity::Warning && d.warning == w) said += d.message + "\n";
    return said;
  }
};

// FOR v = start TO to [STEP [-]step], counting its rounds in W6, then END.
TEST(WarningsHold, ForLoopsEndAsTheirWarningsSay) {
  static const char* kVariables[] = {"B0", "B5", "BIT3", "W0", "W2"};
  std::mt19937 rng(31);
  auto pick = [&](uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
  };
  auto value = [&]() -> uint32_t {
    switch (pick(0, 3)) {
      case 0:
        return pick(0, 3);
      case 1:
        return pick(250, 260);
      case 2:
        return pick(65530, 65535);
      default:
        return pick(0, 65535);
    }
  };
  int never = 0, once = 0;
  for (int i = 0; i < 400 && !::testing::Test::HasFailure(); ++i) {
    const std::string var = kVariables[pick(0, 4)];
    const bool down = pick(0, 1) == 1;
    const uint32_t start = value(), to = value(), step = pick(0, 4) == 0 ? pick(0, 300) : 1;
    std::string source = "FOR " + var + " = " + std::to_string(start) + " TO " + std::to_string(to);
    if (down || step != 1)
      source += std::string(" STEP ") + (down ? "- " : "") + std::to_string(step);
    source += "\nW6 = W6 + 1\nNEXT\nEND\n";
    SCOPED_TRACE(source);
    Compiled run;
    ASSERT_TRUE(run.compile_source(source));
    Interpreter m;
    m.start(run.eeprom, 0);
    // Long enough for every round a word can take.
    m.step(3 * 65540);
    const bool ended = m.state() == ProcessorState::Ended;
    const std::string said = run.warnings_of(Warning::ForBound);
    const bool never_ends = said.find("never ends") != std::string::npos;
    EXPECT_EQ(!ended, never_ends) << said;
    if (said.find("runs once") != std::string::npos) {
      EXPECT_EQ(m.read_variable(62), 1) << said;  // W6
      ++once;
    }
    if (never_ends) ++never;
  }
  // The draw holds both kinds.
  EXPECT_GT(never, 10);
  EXPECT_GT(once, 10);
}

// The first instruction of every stretch said to be unreachable never runs,
// whatever the pins and pots do.
TEST(WarningsHold, UnreachableStatementsNeverRun) {
  testing::ProgramGenerator generator(4242);
  int checked = 0;
  for (int i = 0; i < 300 && !::testing::Test::HasFailure(); ++i) {
    const std::string source = generator.program();
    Compiled run;
    if (!run.compile_source(source)) continue;
    std::vector<uint16_t> dead;
    for (const Diagnostic& d : run.outcome.diagnostics) {
      if (d.severity != Severity::Warning || d.warning != Warning::Unreachable) continue;
      for (int bit = 0; bit < 2048; ++bit) {
        const auto place = run.compiler->result.source.find(BitAddress(uint16_t(bit)));
        if (place && place->position == d.span.start) {
          dead.push_back(place->bit.value());
          break;
        }
      }
    }
    if (dead.empty()) continue;
    ++checked;
    SCOPED_TRACE(source);
    Interpreter m;
    m.start(run.eeprom, 0);
    for (int n = 0; n < 20000 && m.state() == ProcessorState::Running; ++n) {
      ASSERT_EQ(std::count(dead.begin(), dead.end(), m.pc()), 0) << "ran the one at bit " << m.pc();
      m.step(1);
    }
  }
  EXPECT_GT(checked, 50);
}

}  // namespace
}  // namespace brimo::sim
