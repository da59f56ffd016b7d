// The Pot tool's arithmetic and what its built-in program does on the module.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <vector>

#include "image/variable_code.hh"
#include "link/pot_program.hh"
#include "link/pot_scale.hh"
#include "simulator/image_decoder.hh"
#include "simulator/interpreter.hh"
#include "simulator/surroundings.hh"

namespace brimo {
namespace {

TEST(PotScale, FromMeasurement) {
  const struct {
    uint16_t v;
    uint8_t scale;
  } cases[] = {{0, 255},   {1, 255},   {256, 255}, {257, 255}, {258, 255},
               {259, 254}, {1000, 66}, {32768, 2}, {65535, 2}};
  for (auto c : cases) EXPECT_EQ(pot_scale(c.v), c.scale) << "v = " << c.v;
}

TEST(PotScale, Reading) {
  const struct {
    uint16_t v;
    uint8_t scale, reading;
  } cases[] = {{0, 0, 0},      {1000, 0, 0},   {65535, 0, 0},     {1000, 66, 255},
               {500, 66, 128}, {992, 66, 255}, {993, 66, 255},    {65535, 1, 255},
               {255, 1, 0},    {256, 1, 1},    {65535, 255, 255}, {257, 255, 255}};
  for (auto c : cases)
    EXPECT_EQ(pot_reading(c.v, c.scale), c.reading) << c.v << " x " << int(c.scale);
}

// What the built-in program does, read back with the module's own decoder
// and run on the simulated module: it reads the pin from EEPROM address 0,
// then measures that pin's pot over and over and sends every measurement.
TEST(PotProgram, ReadsThePinThenMeasuresItOverAndOver) {
  CompileResult workspace;
  workspace.image.fill(0x55);  // what a compile left
  workspace.has_debug = true;
  load_pot_program(workspace, 6);
  EXPECT_EQ(workspace.program_bits, 2047);
  EXPECT_FALSE(workspace.has_debug);

  const sim::Eeprom eeprom = sim::eeprom_from_image(workspace.image);
  EXPECT_EQ(eeprom[0], 6);
  using image::Instruction;
  const Instruction listing[] = {Instruction::Read, Instruction::Pot, Instruction::Debug,
                                 Instruction::Goto, Instruction::End};
  std::vector<sim::DecodedInstruction> program(std::size(listing));
  uint16_t at = image::kProgramStartBit;
  for (size_t i = 0; i < program.size(); ++i) {
    ASSERT_EQ(sim::decode_instruction(eeprom, at, program[i]), sim::DecodeFault::None) << i;
    EXPECT_EQ(program[i].op, listing[i]) << i;
    at = program[i].end;
  }
  const sim::DecodedInstruction &read = program[0], &pot = program[1], &debug = program[2],
                                &go_back = program[3];
  // READ 0, B0
  EXPECT_FALSE(read.operands[0].is_variable());
  EXPECT_EQ(read.operands[0].value, 0);
  EXPECT_EQ(image::decode_variable(read.variable).name.view(), "B0");
  // POT B0, 0, B1: the pin is B0, the scale 0, the result B1.
  EXPECT_EQ(image::decode_variable(uint8_t(pot.operands[0].value)).name.view(), "B0");
  EXPECT_TRUE(pot.operands[0].is_variable());
  EXPECT_FALSE(pot.operands[1].is_variable());
  EXPECT_EQ(pot.operands[1].value, 0);
  EXPECT_EQ(image::decode_variable(pot.variable).name.view(), "B1");
  // DEBUG, then back to the POT.
  EXPECT_EQ(go_back.label, pot.address);
  // Nothing of what was in the image before is left: the module gets the
  // same bytes whatever the last compile wrote.
  CompileResult other;
  other.image.fill(0xAA);
  load_pot_program(other, 6);
  EXPECT_EQ(other.image, workspace.image);

  for (uint8_t pin = 0; pin < 8; ++pin) {
    load_pot_program(workspace, pin);
    sim::Eeprom stored = sim::eeprom_from_image(workspace.image);
    sim::Surroundings surroundings;
    for (int p = 0; p < sim::kPins; ++p)
      surroundings.pots[size_t(p)] = {sim::PotSource::Kind::Fixed, uint16_t(1000 + 111 * p)};
    sim::Interpreter module(surroundings);
    module.start(stored, 0);
    for (int record = 0; record < 3; ++record) {
      std::optional<sim::RecordBytes> sent = module.step(100);
      ASSERT_TRUE(sent) << "pin " << int(pin) << ", record " << record;
      const sim::RecordBytes& r = *sent;
      EXPECT_EQ(r[10] | r[11] << 8, 1000 + 111 * pin) << "the measurement of pin " << int(pin);
      EXPECT_EQ(r[8] | r[9] << 8, debug.field_end);
      EXPECT_EQ(r[16 + 2], pin);  // B0
    }
    EXPECT_EQ(module.state(), sim::ProcessorState::Running);
  }
}

}  // namespace
}  // namespace brimo
