// brimoc run FILE [--seconds S] [--pot PIN=RAW]... [--pin PIN=LEVEL[@T]]...
// [--serin TEXT] [--vcd VCD_FILE] [--raw]: compiles FILE, downloads it into the
// simulated module on a simulated printer port with the download
// conversation of Alt-R, runs it unpaced for S seconds of module time or
// until it stops, and prints its DEBUG output as the DEBUG window renders
// it, one line per 32-column row; the pins over that time go to VCD_FILE as a
// Value Change Dump.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brimo_version.hh"
#include "link/debug_text.hh"
#include "link/download.hh"
#include "link/link_layer.hh"
#include "link/record_reader.hh"
#include "ports/simulated_port.hh"
#include "simulator/interpreter.hh"
#include "simulator/simulated_module_ports.hh"
#include "tools/brimoc.hh"
#include "tools/brimoc_image_file.hh"
#include "tools/brimoc_output.hh"
#include "tools/brimoc_vcd.hh"
#include "tools/brimoc_write_file.hh"

namespace brimo::brimoc {

namespace {

constexpr const char* kRunUsage =
    "usage: brimoc run FILE [--seconds S] [--pot PIN=RAW]... [--pin PIN=LEVEL[@T]]...\n"
    "                [--serin TEXT] [--vcd VCD_FILE] [--raw]\n"
    "Compiles FILE, downloads it into the simulated module and runs it for S\n"
    "seconds of module time (default 10, at most 3600) or until it ends,\n"
    "printing its DEBUG output as the DEBUG window shows it; SEROUT bytes go\n"
    "to standard error.\n"
    "  --pot PIN=RAW      the pot on PIN reads RAW (default: a slow sweep 0..1200)\n"
    "  --pin PIN=LEVEL    the input level on PIN, 0 or 1 (default 0)\n"
    "  --pin PIN=LEVEL@T  the input level on PIN from T seconds after the start on\n"
    "  --serin TEXT       bytes waiting on the serial input\n"
    "  --vcd VCD_FILE     the pins over module time, as a Value Change Dump\n"
    "  --raw              DEBUG rows as their bytes, not as the window's glyphs\n";

constexpr uint64_t kSecondNs = 1'000'000'000;
// An hour of module time: a program that sends DEBUG records all the time
// takes about half a minute to run that long.
constexpr double kMaxSeconds = 3600;
// How far module time moves between looks when no records are expected.
constexpr uint64_t kQuietStepNs = 10'000'000;
// While the module takes the download's last byte.
constexpr uint64_t kSettleStepNs = 10'000;
constexpr uint64_t kSettleLimitNs = 2'000'000;

int usage_error(const std::string& problem) {
  std::fprintf(stderr, "brimoc run: %s\n%s", shown(problem).c_str(), kRunUsage);
  return 2;
}

// Seconds of module time, 0 to kMaxSeconds.
bool seconds_setting(const char* text, double& seconds) {
  char* end = nullptr;
  seconds = std::strtod(text, &end);
  return end != text && *end == '\0' && seconds >= 0 && seconds <= kMaxSeconds;
}

// PIN=VALUE with PIN 0 to 7 and VALUE at most `max`, and when `at` is
// given, optionally @SECONDS after it.
bool pin_setting(const std::string& text, unsigned max, int& pin, unsigned& value,
                 std::optional<double>* at = nullptr) {
  const size_t eq = text.find('=');
  if (eq != 1 || text[0] < '0' || text[0] > '7' || eq + 1 == text.size()) return false;
  const char* digits = text.c_str() + 2;
  if (*digits < '0' || *digits > '9') return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(digits, &end, 10);
  if (v > max) return false;
  if (*end == '@' && at) {
    double seconds = 0;
    if (!seconds_setting(end + 1, seconds)) return false;
    *at = seconds;
  } else if (*end != '\0') {
    return false;
  }
  pin = text[0] - '0';
  value = unsigned(v);
  return true;
}

// Why a download failed, as the result tells it.
std::string download_error(const DownloadResult& result) {
  char detail[64];
  switch (result.outcome) {
    case DownloadOutcome::Started:
      return {};
    case DownloadOutcome::NotFound:
      return "Hardware not found";
    case DownloadOutcome::WrongFirmware:
      std::snprintf(detail, sizeof detail, " (version byte 0x%02X)", result.version);
      return "Firmware not version 1.1" + std::string(detail);
    case DownloadOutcome::VerifyFailed:
      std::snprintf(detail, sizeof detail, " at address %u (sent 0x%02X, read back 0x%02X)",
                    unsigned(result.address), result.sent, result.answer);
      return "EEPROM verify failed" + std::string(detail);
    case DownloadOutcome::LostContact:
      std::snprintf(detail, sizeof detail, " (no answer for address %u)", unsigned(result.address));
      return "Hardware not found" + std::string(detail);
  }
  return {};
}

}  // namespace

int run_command(const Args& args) {
  std::string source;
  double seconds = 10;
  RowForm form = RowForm::Glyphs;
  auto processor = std::make_unique<sim::Interpreter>();
  sim::Surroundings& around = processor->surroundings();
  std::string serial;
  std::string vcd_path;
  struct TimedChange {
    double seconds;
    int pin;
    bool level;
  };
  std::vector<TimedChange> changes;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kRunUsage, stdout);
      return 0;
    }
    if (a == "--raw") {
      form = RowForm::Raw;
      continue;
    }
    if (a == "--seconds" || a == "--pot" || a == "--pin" || a == "--serin" || a == "--vcd") {
      if (i + 1 == args.size()) return usage_error("missing value after " + a);
      const std::string& v = args[++i];
      int pin = 0;
      unsigned value = 0;
      if (a == "--seconds") {
        if (!seconds_setting(v.c_str(), seconds))
          return usage_error("--seconds takes 0 to " + std::to_string(int(kMaxSeconds)) +
                             ", not '" + v + "'");
      } else if (a == "--pot") {
        if (!pin_setting(v, 65535, pin, value))
          return usage_error("expected --pot PIN=RAW, not '" + v + "'");
        around.pots[size_t(pin)] = {sim::PotSource::Kind::Fixed, uint16_t(value)};
      } else if (a == "--pin") {
        std::optional<double> at;
        if (!pin_setting(v, 1, pin, value, &at))
          return usage_error("expected --pin PIN=0 or PIN=1, optionally @SECONDS, not '" + v + "'");
        if (at) {
          if (int(changes.size()) == sim::Surroundings::kScheduleCapacity)
            return usage_error("more than " + std::to_string(sim::Surroundings::kScheduleCapacity) +
                               " timed --pin changes");
          changes.push_back({*at, pin, value != 0});
        } else {
          around.levels = uint8_t(value ? around.levels | 1 << pin : around.levels & ~(1 << pin));
        }
      } else if (a == "--vcd") {
        if (v.empty()) return usage_error("--vcd needs a file name");
        vcd_path = v;
      } else {
        serial = v;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error("unknown option '" + a + "'");
    } else if (source.empty()) {
      source = a;
    } else {
      return usage_error("more than one file");
    }
  }
  if (source.empty()) return usage_error("no file");
  if (!around.set_serial_input(reinterpret_cast<const uint8_t*>(serial.data()), int(serial.size())))
    return usage_error("--serin text longer than " +
                       std::to_string(sim::Surroundings::kSerialCapacity) + " bytes");
  around.serial_out = [](uint8_t b) {
    std::fputc(b, stderr);
    std::fflush(stderr);
  };

  auto program = std::make_unique<CompileResult>();
  bool has_table = false;
  if (int status = load_program(source, *program, has_table); status != 0) return status;

  // The module on printer port 1 of a simulated PC, reached through the same
  // link and download conversation as Alt-R.
  sim::Interpreter& module = *processor;
  VcdTrace trace(around, "brimoc " BRIMO_VERSION);
  if (!vcd_path.empty()) module.set_watcher(&trace);
  std::unique_ptr<ports::SimulatedPorts> simulated =
      sim::make_simulated_module_ports(ports::Pacing::Unpaced, std::move(processor));
  ports::VirtualTime& time = simulated->time();
  Link link(*simulated);
  const DownloadResult download = download_image(link, program->image);
  if (!download.started()) {
    std::fprintf(stderr, "brimoc: download failed: %s\n", download_error(download).c_str());
    return 2;
  }
  // The module starts the program once it has taken the 0xFF's stop bit,
  // half a bit after the PC has set it: well before the program can send
  // anything. Module time counts from there.
  const uint64_t settle_limit = time.now_ns() + kSettleLimitNs;
  while (module.starts() == 0 && time.now_ns() < settle_limit) {
    time.advance(kSettleStepNs);
    simulated->port(sim::kSimulatedModuleSlot).line();
  }
  const uint64_t start = module.starts() ? module.started_ns() : time.now_ns();
  // Timed input changes count from the program's start.
  for (const TimedChange& c : changes)
    around.schedule_input(
        {start + uint64_t(c.seconds * double(kSecondNs)), uint8_t(c.pin), c.level});

  DebugText text(15);
  text.row_left = [form](std::span<const uint8_t, DebugText::kColumns> row) {
    print_debug_row(stdout, row, form);
  };
  const uint64_t deadline = start + uint64_t(seconds * double(kSecondNs));
  while (time.now_ns() < deadline) {
    const bool stopped = module.state() == sim::ProcessorState::Ended ||
                         module.state() == sim::ProcessorState::Faulted;
    if (!program->has_debug) {
      if (stopped) break;
      time.advance(kQuietStepNs);
      simulated->port(sim::kSimulatedModuleSlot).line();  // lets the module catch up
      continue;
    }
    const RecordResult r = read_record(link, download.port);
    if (r.kind == RecordResult::Kind::Record) {
      render_record(text, program->debug, r.record);
    } else if (stopped && r.kind == RecordResult::Kind::Failed) {
      break;  // the last record is in
    }
  }
  if (text.row_started()) print_debug_row(stdout, text.row(text.current_row()), form);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "brimoc: cannot write the DEBUG output\n");
    return 2;
  }
  if (!vcd_path.empty()) {
    std::string problem;
    if (!write_file_atomically(vcd_path, trace.finish(std::min(time.now_ns(), deadline)),
                               problem)) {
      std::fprintf(stderr, "brimoc: cannot write %s: %s\n", shown(vcd_path).c_str(),
                   problem.c_str());
      return 2;
    }
  }
  if (module.state() == sim::ProcessorState::Faulted) {
    const sim::ProcessorFault& fault = module.fault();
    if (std::optional<StatementPlace> place = program->source.find(fault.address)) {
      std::fprintf(stderr, "brimoc: the module stopped at line %u (bit %u): %s\n",
                   unsigned(place->line), unsigned(fault.address), fault.reason);
    } else {
      std::fprintf(stderr, "brimoc: the module stopped at bit %u: %s\n", unsigned(fault.address),
                   fault.reason);
    }
    return 3;
  }
  return 0;
}

}  // namespace brimo::brimoc
