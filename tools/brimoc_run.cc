// brimoc run FILE [--seconds S] [--pot PIN=RAW]... [--pin PIN=LEVEL]...
// [--serin TEXT] [--raw]: compiles FILE, downloads it into the simulated
// module on a simulated printer port with the download conversation of
// Alt-R, runs it unpaced for S seconds of module time or until it stops, and
// prints its DEBUG output as the DEBUG window renders it, one line per
// 32-column row.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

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

namespace brimo::brimoc {

namespace {

constexpr const char* kRunUsage =
    "usage: brimoc run FILE [--seconds S] [--pot PIN=RAW]... [--pin PIN=LEVEL]... [--serin TEXT]\n"
    "                [--raw]\n"
    "Compiles FILE, downloads it into the simulated module and runs it for S\n"
    "seconds of module time (default 10, at most 3600) or until it ends,\n"
    "printing its DEBUG output as the DEBUG window shows it; SEROUT bytes go\n"
    "to standard error.\n"
    "  --pot PIN=RAW    the pot on PIN reads RAW (default: a slow sweep 0..1200)\n"
    "  --pin PIN=LEVEL  the input level on PIN, 0 or 1 (default 0)\n"
    "  --serin TEXT     bytes waiting on the serial input\n"
    "  --raw            DEBUG rows as their bytes, not as the window's glyphs\n";

constexpr uint64_t kSecondNs = 1'000'000'000;
// An hour of module time: a program that sends DEBUG records all the time
// takes about half a minute to run that long.
constexpr double kMaxSeconds = 3600;
// How far module time moves between looks when no records are expected.
constexpr uint64_t kQuietStepNs = 10'000'000;

int usage_error(const std::string& problem) {
  std::fprintf(stderr, "brimoc run: %s\n%s", shown(problem).c_str(), kRunUsage);
  return 2;
}

// PIN=VALUE with PIN 0 to 7 and VALUE at most `max`.
bool pin_setting(const std::string& text, unsigned max, int& pin, unsigned& value) {
  const size_t eq = text.find('=');
  if (eq != 1 || text[0] < '0' || text[0] > '7' || eq + 1 == text.size()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str() + 2, &end, 10);
  if (*end != '\0' || v > max) return false;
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
    if (a == "--seconds" || a == "--pot" || a == "--pin" || a == "--serin") {
      if (i + 1 == args.size()) return usage_error("missing value after " + a);
      const std::string& v = args[++i];
      int pin = 0;
      unsigned value = 0;
      if (a == "--seconds") {
        char* end = nullptr;
        seconds = std::strtod(v.c_str(), &end);
        if (*end != '\0' || !(seconds >= 0) || seconds > kMaxSeconds)
          return usage_error("--seconds takes 0 to " + std::to_string(int(kMaxSeconds)) +
                             ", not '" + v + "'");
      } else if (a == "--pot") {
        if (!pin_setting(v, 65535, pin, value))
          return usage_error("expected --pot PIN=RAW, not '" + v + "'");
        around.pots[size_t(pin)] = {sim::PotSource::Kind::Fixed, uint16_t(value)};
      } else if (a == "--pin") {
        if (!pin_setting(v, 1, pin, value))
          return usage_error("expected --pin PIN=0 or PIN=1, not '" + v + "'");
        around.levels = uint8_t(value ? around.levels | 1 << pin : around.levels & ~(1 << pin));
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
  std::unique_ptr<ports::SimulatedPorts> simulated =
      sim::make_simulated_module_ports(ports::Pacing::Unpaced, std::move(processor));
  ports::VirtualTime& time = simulated->time();
  Link link(*simulated);
  const DownloadResult download = download_image(link, program->image);
  if (!download.started()) {
    std::fprintf(stderr, "brimoc: download failed: %s\n", download_error(download).c_str());
    return 2;
  }

  DebugText text(15);
  text.row_left = [form](std::span<const uint8_t, DebugText::kColumns> row) {
    print_debug_row(stdout, row, form);
  };
  const uint64_t deadline = time.now_ns() + uint64_t(seconds * double(kSecondNs));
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
      render_record(text, program->debug, link.record);
    } else if (stopped && r.kind == RecordResult::Kind::Failed) {
      break;  // the last record is in
    }
  }
  if (text.row_started()) print_debug_row(stdout, text.row(text.current_row()), form);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "brimoc: cannot write the DEBUG output\n");
    return 2;
  }
  if (module.state() == sim::ProcessorState::Faulted) {
    std::fprintf(stderr, "brimoc: the module stopped at bit %u: %s\n", module.fault().address,
                 module.fault().reason);
    return 3;
  }
  return 0;
}

}  // namespace brimo::brimoc
