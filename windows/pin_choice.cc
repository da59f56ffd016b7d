#include "windows/pin_choice.hh"

#include "console/dispatch_table.hh"

namespace brimo {

namespace {

using PinHandler = PinStep (*)(uint8_t& pin);

const DispatchEntry<PinHandler> kPinKeys[] = {
    {key::Esc, [](uint8_t&) { return PinStep::Cancel; }},
    {key::Enter, [](uint8_t&) { return PinStep::Go; }},
    {key::Left,
     [](uint8_t& pin) {
       pin = uint8_t((pin + 7) % 8);
       return PinStep::Stay;
     }},
    {key::Right,
     [](uint8_t& pin) {
       pin = uint8_t((pin + 1) % 8);
       return PinStep::Stay;
     }},
};

}  // namespace

PinStep pin_key(uint8_t& pin, KeyCode key) {
  if (const PinHandler* handler = dispatch(key, kPinKeys)) return (*handler)(pin);
  if (key >= '0' && key <= '7') pin = uint8_t(key - '0');
  return PinStep::Stay;
}

}  // namespace brimo
