#include "windows/download_window.hh"

#include "link/download.hh"
#include "windows/debug_display.hh"

namespace brimo {

namespace {

constexpr uint8_t kProgressCell = 0xB1;

constexpr PlacedRun kRunWindow[] = {{Column(0), 2, ColourRole::DialogText, "Connecting..."},
                                    {Column(29), 2, ColourRole::TitleText, "Run"}};
constexpr PlacedRun kPotWindow[] = {{Column(0), 2, ColourRole::DialogText, "Connecting..."},
                                    {Column(29), 2, ColourRole::TitleText, "Pot"}};
constexpr PlacedRun kDownloading[] = {{Column(0), 2, ColourRole::DialogText, "Downloading..."}};

struct DownloadError {
  uint8_t leading_spaces;
  std::string_view message;
};
constexpr DownloadError kHardwareNotFound{3, "Hardware not found   "};
constexpr DownloadError kWrongFirmware{0, "Firmware not version 1.1"};
constexpr DownloadError kVerifyFailed{2, "EEPROM verify failed  "};

// The window's row 2 and progress bar follow the download as it goes.
class ProgressBar : public DownloadProgress {
 public:
  ProgressBar(Console& console, uint16_t program_bits)
      : console_(console), program_bits_(program_bits) {}
  void downloading() override { console_.print_placed(kDownloading); }
  void sending(int address) override {
    if (address % 8 != 0) return;
    console_.at_box(Column(uint8_t(address / 8)), 0);
    console_.set_colour(progress_cell_role(program_bits_, address / 8));
    console_.put_char(kProgressCell);
  }

 private:
  Console& console_;
  uint16_t program_bits_;
};

// Row 2 loses the dots of its stage text and shows the key prompt; a
// module held at a statement the editor is to show ends it too.
void final_prompt(Console& console, const std::function<bool()>& halted = {}) {
  console.at_box(Column(11), 2);
  console.print_spaces(3);
  console.at_box(Column(0), 2);
  console.hit_any_key(halted);
}

void show_error(Console& console, const DownloadError& error) {
  console.at_box(Column(0), 0);
  console.print_spaces(error.leading_spaces);
  console.print_error(error.message);
  final_prompt(console);
}

const DownloadError& error_of(DownloadOutcome outcome) {
  switch (outcome) {
    case DownloadOutcome::WrongFirmware:
      return kWrongFirmware;
    case DownloadOutcome::VerifyFailed:
      return kVerifyFailed;
    default:
      return kHardwareNotFound;  // not found, or an answer missing
  }
}

}  // namespace

ColourRole progress_cell_role(uint16_t program_bits, int cell) {
  const int p = program_bits / 8;
  return 248 - 8 * cell <= p ? ColourRole::ProgressProgram : ColourRole::ProgressOther;
}

std::optional<LinkPort> download_program(Console& console, Link& link, DownloadMode mode,
                                         const CompileResult& program, const ModuleWatch* watch) {
  console.open_box(32, 3, mode == DownloadMode::Pot ? kPotWindow : kRunWindow);
  console.at_box(Column(0), 0);
  console.set_colour(ColourRole::DialogText);
  console.repeat_char(console.screen.frame(FrameChar::ProgressBack), 32);

  ProgressBar bar(console, program.program_bits);
  const DownloadResult result = download_image(link, program.image, &bar);
  if (!result.started()) {
    show_error(console, error_of(result.outcome));
    return std::nullopt;
  }
  if (watch && watch->started) watch->started(result.port);
  if (mode == DownloadMode::Step) return result.port;
  const std::function<bool()> halted = watch ? watch->halted : std::function<bool()>{};
  if (program.has_debug) {
    debug_display(console, link, result.port, program.debug,
                  watch ? watch->stopped : std::function<std::optional<std::string>()>{}, halted);
    return std::nullopt;
  }
  if (mode == DownloadMode::Run) {
    final_prompt(console, halted);
    return std::nullopt;
  }
  return result.port;
}

}  // namespace brimo
