// The Pot tool's pin dialog keys.
#include "windows/pin_choice.hh"

#include <gtest/gtest.h>

namespace brimo {
namespace {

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

}  // namespace
}  // namespace brimo
