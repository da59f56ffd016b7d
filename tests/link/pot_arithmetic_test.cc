// The Pot tool's arithmetic, its pin keys and its built-in program.
#include <gtest/gtest.h>

#include "link/pin_choice.hh"
#include "link/pot_program.hh"
#include "link/pot_scale.hh"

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

TEST(PinChoice, Keys) {
  const struct {
    uint8_t from;
    KeyCode key;
    uint8_t to;
    PinStep step;
  } cases[] = {
      {0, key::Left, 7, PinStep::Stay},
      {7, key::Right, 0, PinStep::Stay},
      {3, key::Left, 2, PinStep::Stay},
      {3, key::Right, 4, PinStep::Stay},
      {3, '0', 0, PinStep::Stay},
      {0, '7', 7, PinStep::Stay},
      {5, '8', 5, PinStep::Stay},
      {5, '9', 5, PinStep::Stay},
      {5, key::shifted(key::Left), 5, PinStep::Stay},
      {5, key::shifted(key::Right), 5, PinStep::Stay},
      {5, 'a', 5, PinStep::Stay},
      {5, key::Enter, 5, PinStep::Go},
      {5, key::Esc, 5, PinStep::Cancel},
  };
  for (auto c : cases) {
    uint8_t pin = c.from;
    EXPECT_EQ(pin_key(pin, c.key), c.step) << std::hex << c.key;
    EXPECT_EQ(pin, c.to) << std::hex << c.key;
  }
}

TEST(PotProgram, ImageBytes) {
  CompileResult workspace;
  workspace.image.fill(0x55);
  workspace.has_debug = true;
  load_pot_program(workspace, 6);
  const uint8_t head[] = {0x00, 0x0C, 0x6B, 0x05, 0xB1, 0x11, 0xD1,
                          0x44, 0x7E, 0x0A, 0x79, 0x05, 0xBF, 0xFF};
  for (int i = 0; i < 256; ++i) {
    uint8_t want = i < 14 ? head[i] : i == 255 ? 6 : 0;
    EXPECT_EQ(workspace.image[i], want) << "byte " << i;
  }
  EXPECT_EQ(workspace.program_bits, 2047);
  EXPECT_FALSE(workspace.has_debug);
}

}  // namespace
}  // namespace brimo
