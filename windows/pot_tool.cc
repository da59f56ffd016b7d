#include "windows/pot_tool.hh"

#include <array>
#include <string_view>

#include "link/debug_text.hh"
#include "link/pot_program.hh"
#include "link/pot_scale.hh"
#include "link/record_reader.hh"
#include "windows/download_window.hh"
#include "windows/pin_choice.hh"
#include "windows/pot_turn.hh"

namespace brimo {

namespace {

constexpr std::array<PlacedRun, 1> kPinCaption = {{{Column(6), 0, ColourRole::DialogText, "Pin:"}}};
constexpr std::array<PlacedRun, 1> kPotTitle = {{{Column(29), 2, ColourRole::TitleText, "Pot"}}};
constexpr auto kPinDialog = joined(kPinCaption, go_cancel_hints(2), kPotTitle);
constexpr std::array<PlacedRun, 4> kPotHints = {{{Column(0), 2, ColourRole::DialogKey, "SPACE"},
                                                 {Column(5), 2, ColourRole::DialogText, " Mode   "},
                                                 {Column(13), 2, ColourRole::DialogKey, "ESC"},
                                                 {Column(16), 2, ColourRole::DialogText, " Exit"}}};
constexpr auto kPotWindow = joined(kPotHints, kPotTitle);
// With the simulated module the arrows before the title say that they turn
// the pot.
constexpr std::array<PlacedRun, 1> kTurnHint = {
    {{Column(26), 2, ColourRole::DialogKey, "\x18\x19"}}};
constexpr auto kSimulatedPotWindow = joined(kPotHints, kTurnHint, kPotTitle);

enum class PotMode { Scale, Reading };

void draw_pins(Console& console, uint8_t chosen) {
  console.at_box(Column(10), 0);
  for (uint8_t pin = 0; pin < 8; ++pin) {
    console.set_colour(ColourRole::DialogText);
    console.put_char(' ');
    console.set_colour(pin == chosen ? ColourRole::DialogChoice : ColourRole::DialogKey);
    console.put_char(uint8_t('0' + pin));
  }
}

// Whether the user chose a pin (Enter) rather than leaving (Esc).
bool choose_pin(Console& console, uint8_t& pin) {
  console.open_box(32, 3, kPinDialog);
  for (;;) {
    draw_pins(console, pin);
    switch (pin_key(pin, console.wait_key())) {
      case PinStep::Go:
        return true;
      case PinStep::Cancel:
        return false;
      case PinStep::Stay:
        break;
    }
  }
}

void pad_to(Console& console, uint8_t last_col) {
  while (console.screen.out_col() <= console.box.origin_col + last_col) console.put_char(' ');
}

void draw_readout(Console& console, PotMode mode, uint8_t scale, uint8_t reading) {
  auto out = [&console](uint8_t ch) { console.put_char(ch); };
  auto caption = [&](PotMode own) {
    console.set_colour(mode == own ? ColourRole::DialogChoice : ColourRole::DialogText);
  };
  console.at_box(Column(2), 0);
  caption(PotMode::Scale);
  console.print_text("Scale");
  console.set_colour(ColourRole::DialogText);
  console.print_text(" = ");
  write_decimal(scale, out);
  pad_to(console, 16);
  caption(PotMode::Reading);
  console.print_text("Reading");
  console.set_colour(ColourRole::DialogText);
  console.print_text(" = ");
  if (mode == PotMode::Reading) write_decimal(reading, out);
  pad_to(console, 30);
}

void measure(Console& console, Link& link, LinkPort port, platform::ModuleBoard* board,
             uint8_t pin) {
  if (board)
    console.open_box(32, 3, kSimulatedPotWindow);
  else
    console.open_box(32, 3, kPotWindow);
  PotMode mode = PotMode::Scale;
  uint8_t scale = 0, reading = 0;
  draw_readout(console, mode, scale, reading);
  for (;;) {
    // The keyboard is looked at between transfers only, and every key
    // waiting is read before the next measurement: an Esc behind other
    // keys ends the tool at once.
    link.wait_for_activity(port);
    while (std::optional<KeyCode> key = console.poll_key()) {
      if (*key == key::Esc) return;
      if (*key == key::Space) {
        mode = mode == PotMode::Scale ? PotMode::Reading : PotMode::Scale;
        draw_readout(console, mode, scale, reading);
      } else if (board) {
        // The next measurement takes the pot where it has been turned.
        if (std::optional<uint16_t> raw = turned_pot(*key, board->view().pins[pin].pot))
          board->set_pot(pin, *raw);
      }
    }
    // Any record will do, whatever its DEBUG key.
    const std::optional<uint16_t> v = read_measurement(link, port);
    if (!v) continue;
    if (mode == PotMode::Scale)
      scale = pot_scale(*v);
    else
      reading = pot_reading(*v, scale);
    draw_readout(console, mode, scale, reading);
  }
}

}  // namespace

void pot_tool(Console& console, Link& link, CompileResult& workspace, const ModuleWatch* watch,
              platform::ModuleBoard* board) {
  uint8_t pin = 0;
  if (!choose_pin(console, pin)) return;
  load_pot_program(workspace, pin);
  std::optional<LinkPort> port =
      download_program(console, link, DownloadMode::Pot, workspace, watch);
  if (!port) return;
  measure(console, link, *port, board, pin);
}

}  // namespace brimo
