// The map beside the image from bit addresses back to the text: every
// instruction's address names its statement's line and first token, also
// several statements to a line, labels, comments and the assignment without
// LET; the header, the final END and the gosub_table name nothing. EEPROM
// directive data is marked by location.
#include <gtest/gtest.h>

#include "fixtures/compiler_fixture.hh"

namespace brimo {
namespace {

using SourceMapFixture = testing::CompilerFixture;

TEST_F(SourceMapFixture, InstructionsNameTheirLines) {
  // Bits: HIGH 0 at 19 (9 bits), B0 = 5 at 28 (5 + 7 + 6 + 4 + 1 = 23),
  // PAUSE 10 at 51 (5 + 8), GOSUB at 64, RETURN at 64 + 5 + 11 + 4.
  const std::string source =
      "' a comment\n"
      "HIGH 0 : B0 = 5\n"
      "\n"
      "loop: PAUSE 10\n"
      "  GOSUB loop\n"
      "  RETURN\n";
  const CompileResult& r = compile(source);
  struct Want {
    uint16_t bit;
    uint16_t line;
    const char* starts;
  };
  const Want wants[] = {
      {19, 2, "HIGH"}, {27, 2, "HIGH"}, {28, 2, "B0 ="}, {51, 4, "PAUSE"}, {64, 5, "GOSUB"},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.bit);
    const std::optional<StatementPlace> place = r.source.find(BitAddress(w.bit));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->line, w.line);
    EXPECT_EQ(source.substr(place->position.value(), std::string(w.starts).size()), w.starts);
  }
  // RETURN follows the GOSUB's number, label and gosub number fields.
  const std::optional<StatementPlace> ret = r.source.find(r.source.find(BitAddress(64))->bit + 20);
  ASSERT_TRUE(ret);
  EXPECT_EQ(ret->line, 6);
  EXPECT_EQ(source.substr(ret->position.value(), 6), "RETURN");
  EXPECT_EQ(r.source.size(), 5);
}

TEST_F(SourceMapFixture, HeaderFinalEndAndGosubTableNameNothing) {
  const CompileResult& r = compile("GOSUB x\nx: RETURN");
  const uint16_t table = uint16_t(r.program_bits - 11);
  EXPECT_FALSE(r.source.find(BitAddress(0)));
  EXPECT_FALSE(r.source.find(BitAddress(18)));
  EXPECT_TRUE(r.source.find(BitAddress(19)));
  EXPECT_FALSE(r.source.find(BitAddress(table) - 5));  // the final END
  EXPECT_FALSE(r.source.find(BitAddress(table)));
  EXPECT_FALSE(r.source.find(BitAddress(2047)));
  // An empty program has nothing but the final END.
  EXPECT_FALSE(compile("").source.find(BitAddress(19)));
}

TEST_F(SourceMapFixture, AMapOfOneCompileOnly) {
  compile("HIGH 0\nHIGH 1\nHIGH 2");
  const CompileResult& r = compile("\n\nLOW 7");
  ASSERT_EQ(r.source.size(), 1);
  EXPECT_EQ(r.source.find(BitAddress(19))->line, 3);
}

TEST_F(SourceMapFixture, EepromDataLocationsAreMarked) {
  const CompileResult& r = compile("EEPROM (0, 0)\nEEPROM 10, (\"AB\")\nEEPROM (7)");
  std::bitset<256> want;
  for (int a : {0, 1, 10, 11, 12}) want.set(size_t(a));
  EXPECT_EQ(r.data_locations, want);
  EXPECT_TRUE(compile("HIGH 0").data_locations.none());
}

}  // namespace
}  // namespace brimo
