#include "link/download.hh"

#include "link/debug_display.hh"

namespace brimo {

namespace {

using namespace std::literals;

constexpr uint8_t kProgressCell = 0xB1;

constexpr PlacedText kRunWindow =
    "\x00\x02" TEXT_DIALOG "Connecting...~\x1D\x02" TEXT_TITLE "Run~~"sv;
constexpr PlacedText kPotWindow =
    "\x00\x02" TEXT_DIALOG "Connecting...~\x1D\x02" TEXT_TITLE "Pot~~"sv;
constexpr PlacedText kDownloading = "\x00\x02" TEXT_DIALOG "Downloading...~~"sv;

struct DownloadError {
  uint8_t leading_spaces;
  InlineText message;
};
constexpr DownloadError kHardwareNotFound{3, "Hardware not found   ~"};
constexpr DownloadError kWrongFirmware{0, "Firmware not version 1.1~"};
constexpr DownloadError kVerifyFailed{2, "EEPROM verify failed  ~"};

// Row 2 loses the dots of its stage text and shows the key prompt; the
// keyboard needs interrupts, so they are on again before the wait.
void final_prompt(Console& console, platform::Bus& bus) {
  console.at_box(11, 2);
  console.print_spaces(3);
  console.at_box(0, 2);
  bus.enable_interrupts();
  console.hit_any_key();
}

void show_error(Console& console, platform::Bus& bus, const DownloadError& error) {
  console.at_box(0, 0);
  console.print_spaces(error.leading_spaces);
  console.print_error(error.message);
  final_prompt(console, bus);
}

}  // namespace

bool accepted_version(uint8_t version) {
  return version >= 0x11 && version <= 0x14;
}

ColourRole progress_cell_role(uint16_t program_bits, int cell) {
  const int p = program_bits / 8;
  return 248 - 8 * cell <= p ? ColourRole::ProgressProgram : ColourRole::ProgressOther;
}

std::optional<LinkPort> download_program(Console& console, Link& link, DownloadMode mode,
                                         const CompileResult& program) {
  platform::Bus& bus = link.bus();
  console.open_box(32, 3, mode == DownloadMode::Run ? kRunWindow : kPotWindow);
  console.at_box(0, 0);
  console.set_colour(ColourRole::DialogText);
  console.repeat_char(console.screen.frame(FrameChar::ProgressBack), 32);

  bus.disable_interrupts();
  std::optional<FoundModule> found = link.find_link_port();
  if (!found) {
    show_error(console, bus, kHardwareNotFound);
    return std::nullopt;
  }
  if (!accepted_version(found->version)) {
    show_error(console, bus, kWrongFirmware);
    return std::nullopt;
  }
  const LinkPort port = found->port;
  console.print_placed(kDownloading);

  link.send_byte(port, kDownloadStart);
  for (int address = 0; address < image::kImageBytes; ++address) {
    if (address % 8 == 0) {
      console.at_box(uint8_t(address / 8), 0);
      console.set_colour(progress_cell_role(program.program_bits, address / 8));
      console.put_char(kProgressCell);
    }
    const uint8_t sent = program.image[image::kImageBytes - 1 - address];
    link.send_byte(port, sent);
    std::optional<uint8_t> answer = link.receive_byte(port);
    if (!answer) {
      show_error(console, bus, kHardwareNotFound);
      return std::nullopt;
    }
    if (*answer != sent) {
      show_error(console, bus, kVerifyFailed);
      return std::nullopt;
    }
  }
  link.send_byte(port, kDownloadEnd);

  if (program.has_debug) {
    debug_display(console, link, port, program.debug);
    return std::nullopt;
  }
  if (mode == DownloadMode::Run) {
    final_prompt(console, bus);
    return std::nullopt;
  }
  bus.enable_interrupts();
  return port;
}

}  // namespace brimo
