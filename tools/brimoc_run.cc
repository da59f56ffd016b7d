// brimoc run FILE [--seconds S] [--steps N] [--pot PIN=RAW]... [--pin
// PIN=LEVEL[@T]]... [--serin TEXT] [--vcd VCD_FILE [--gtkw SAVE_FILE]]
// [--csv CSV_FILE] [--trace] [--break LINE]... [--raw]: compiles FILE,
// downloads it into the simulated module on a simulated printer port with
// the download conversation of Alt-R, runs it unpaced for S seconds of
// module time (or N statements) or until it stops, and prints its DEBUG
// output as the DEBUG window renders it, one line per 32-column row, and its
// SEROUT text on standard error; the pins over that time go to VCD_FILE as a
// Value Change Dump (with a GTKWave save file for it), the DEBUG values to
// CSV_FILE. --trace prints each statement as it completes, --break the
// variables where the program comes to a line. A last line on standard error
// says how the run ended, and the exit status tells it too.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
#include "simulator/module_stepper.hh"
#include "simulator/simulated_module_ports.hh"
#include "simulator/wire_module.hh"
#include "tools/brimoc.hh"
#include "tools/brimoc_csv.hh"
#include "tools/brimoc_gtkw.hh"
#include "tools/brimoc_image_file.hh"
#include "tools/brimoc_output.hh"
#include "tools/brimoc_trace.hh"
#include "tools/brimoc_vcd.hh"
#include "tools/brimoc_write_file.hh"

namespace brimo::brimoc {

namespace {

constexpr const char* kRunUsage =
    "usage: brimoc run FILE [--seconds S] [--steps N] [--pot PIN=RAW]...\n"
    "                [--pin PIN=LEVEL[@T]]... [--serin TEXT]\n"
    "                [--vcd VCD_FILE [--gtkw SAVE_FILE]] [--csv CSV_FILE]\n"
    "                [--trace] [--break LINE]... [--raw]\n"
    "Compiles FILE, downloads it into the simulated module and runs it for S\n"
    "seconds of module time (default 10, at most 3600) or until it ends,\n"
    "printing its DEBUG output as the DEBUG window shows it, and its SEROUT\n"
    "text on standard error as the Module window shows it; a last line there\n"
    "says how the run ended (exit status 0 at END, 3 on a fault, 4 when the\n"
    "time or the steps ran out, 5 waiting in SERIN).\n"
    "  --steps N          at most N statements (1 to 1000000000)\n"
    "  --pot PIN=RAW      the pot on PIN reads RAW (default: a slow sweep 0..1200)\n"
    "  --pin PIN=LEVEL    the input level on PIN, 0 or 1 (default 0)\n"
    "  --pin PIN=LEVEL@T  the input level on PIN from T seconds after the start on\n"
    "  --serin TEXT       bytes waiting on the serial input\n"
    "  --vcd VCD_FILE     the pins' levels and directions, the line, the DEBUG\n"
    "                     records, serial bytes, notes and pots over module\n"
    "                     time, as a Value Change Dump\n"
    "  --gtkw SAVE_FILE   a GTKWave save file that shows the VCD_FILE at once\n"
    "  --csv CSV_FILE     the DEBUG values as time,name,value rows\n"
    "  --trace            each statement as it completes: module time, line,\n"
    "                     text and the variables it changed\n"
    "  --break LINE       the variables each time the program comes to LINE\n"
    "                     (or the next statement after it), then on\n"
    "  --raw              DEBUG rows and SEROUT as their bytes, not as glyphs\n";

constexpr uint64_t kSecondNs = 1'000'000'000;
// An hour of module time: a program that sends DEBUG records all the time
// takes about half a second to run that long.
constexpr double kMaxSeconds = 3600;
// How far module time moves between looks when no records are expected.
constexpr uint64_t kQuietStepNs = 10'000'000;
// While the module takes the download's last byte.
constexpr uint64_t kSettleStepNs = 10'000;
constexpr uint64_t kSettleLimitNs = 2'000'000;
constexpr unsigned long long kMaxSteps = 1'000'000'000;

// How a run ended, each with its exit status.
constexpr int kStatusEnd = 0;
constexpr int kStatusFault = 3;
constexpr int kStatusLimit = 4;
constexpr int kStatusSerin = 5;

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

// What the command line asks of a run.
struct RunOptions {
  std::string source;
  double seconds = 10;
  RowForm form = RowForm::Glyphs;
  std::string serial;
  std::string vcd_path;
  std::string gtkw_path;
  std::string csv_path;
  bool trace = false;
  uint64_t steps = 0;  // 0: no limit
  std::vector<unsigned> breaks;
  struct TimedChange {
    double seconds;
    int pin;
    bool level;
  };
  std::vector<TimedChange> changes;
};

// Reads the arguments into the options and the module's surroundings.
// Returns the exit status when the command ends here (help, a usage error).
std::optional<int> read_options(const Args& args, RunOptions& options, sim::Surroundings& around) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kRunUsage, stdout);
      return 0;
    }
    if (a == "--raw") {
      options.form = RowForm::Raw;
      continue;
    }
    if (a == "--trace") {
      options.trace = true;
      continue;
    }
    if (a == "--seconds" || a == "--pot" || a == "--pin" || a == "--serin" || a == "--vcd" ||
        a == "--gtkw" || a == "--csv" || a == "--steps" || a == "--break") {
      if (i + 1 == args.size()) return usage_error("missing value after " + a);
      const std::string& v = args[++i];
      int pin = 0;
      unsigned value = 0;
      if (a == "--seconds") {
        if (!seconds_setting(v.c_str(), options.seconds))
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
          if (int(options.changes.size()) == sim::Surroundings::kScheduleCapacity)
            return usage_error("more than " + std::to_string(sim::Surroundings::kScheduleCapacity) +
                               " timed --pin changes");
          options.changes.push_back({*at, pin, value != 0});
        } else {
          around.levels = uint8_t(value ? around.levels | 1 << pin : around.levels & ~(1 << pin));
        }
      } else if (a == "--vcd" || a == "--gtkw" || a == "--csv") {
        if (v.empty()) return usage_error(a + " needs a file name");
        (a == "--vcd"    ? options.vcd_path
         : a == "--gtkw" ? options.gtkw_path
                         : options.csv_path) = v;
      } else if (a == "--steps" || a == "--break") {
        const bool steps = a == "--steps";
        const unsigned long long most = steps ? kMaxSteps : 65535;
        char* end = nullptr;
        const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
        if (v.empty() || v[0] < '0' || v[0] > '9' || *end != '\0' || n == 0 || n > most) {
          std::string problem = a;
          problem += " takes 1 to " + std::to_string(most) + ", not '" + v + "'";
          return usage_error(problem);
        }
        if (steps)
          options.steps = n;
        else
          options.breaks.push_back(unsigned(n));
      } else {
        options.serial = v;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error("unknown option '" + a + "'");
    } else if (options.source.empty()) {
      options.source = a;
    } else {
      return usage_error("more than one file");
    }
  }
  if (options.source.empty()) return usage_error("no file");
  if (!options.gtkw_path.empty() && options.vcd_path.empty())
    return usage_error("--gtkw is the save file of a --vcd trace, and there is no --vcd");
  const std::string& serial = options.serial;
  if (!around.set_serial_input(reinterpret_cast<const uint8_t*>(serial.data()), int(serial.size())))
    return usage_error("--serin text longer than " +
                       std::to_string(sim::Surroundings::kSerialCapacity) + " bytes");
  return std::nullopt;
}

// The module on printer port 1 of a simulated PC, reached through the same
// link and download conversation as Alt-R. Between the link's transfers
// brimoc moves module time itself: each look at the module costs the PC one
// port access, as a look by the link does.
class SimulatedRun {
 public:
  explicit SimulatedRun(std::unique_ptr<sim::ModuleStepper> processor)
      : stepper_(*processor),
        module_(processor->machine()),
        ports_(sim::make_simulated_module_ports(ports::Pacing::Unpaced, std::move(processor))),
        wire_module_(sim::simulated_module(*ports_)),
        link_(*ports_) {}

  sim::ModuleStepper& stepper() { return stepper_; }
  sim::WireModule& wire_module() { return wire_module_; }
  sim::Interpreter& module() { return module_; }
  Link& link() { return link_; }
  uint64_t now_ns() const { return ports_->time().now_ns(); }
  // Module time: the PC's, less what passed while the program was halted
  // (and, once it has stopped, as it was then).
  uint64_t clock_ns() {
    if (stepper_.program_live()) behind_ns_ = now_ns() - stepper_.module_ns(now_ns());
    return now_ns() - behind_ns_;
  }
  // Lets `ns` pass and looks at the module: it has done all that is due.
  void pass(uint64_t ns) {
    ports::VirtualTime& time = ports_->time();
    time.advance(ns);
    time.step();
    wire_module_.advance(time.now_ns());
  }
  bool stopped() const {
    return module_.state() == sim::ProcessorState::Ended ||
           module_.state() == sim::ProcessorState::Faulted;
  }

 private:
  sim::ModuleStepper& stepper_;
  sim::Interpreter& module_;
  std::unique_ptr<ports::SimulatedPorts> ports_;
  sim::WireModule& wire_module_;
  Link link_;
  uint64_t behind_ns_ = 0;
};

// Downloads the image and waits for the module to start it: module time
// counts from there. Nothing when the download failed (and was reported).
std::optional<uint64_t> download_and_start(SimulatedRun& run, const image::Bytes& image,
                                           LinkPort& port) {
  const DownloadResult download = download_image(run.link(), image);
  if (!download.started()) {
    std::fprintf(stderr, "brimoc: download failed: %s\n", download_error(download).c_str());
    return std::nullopt;
  }
  port = download.port;
  // The module starts the program once it has taken the 0xFF's stop bit,
  // half a bit after the PC has set it: well before the program can send
  // anything.
  const uint64_t settle_limit = run.now_ns() + kSettleLimitNs;
  while (run.module().starts() == 0 && run.now_ns() < settle_limit) run.pass(kSettleStepNs);
  return run.module().starts() ? run.module().started_ns() : run.now_ns();
}

// Runs the program up to the deadline (module time) or until it stops,
// printing its DEBUG output as the DEBUG window renders it. At each halt
// `halted` is asked whether the run goes on.
void run_until(SimulatedRun& run, LinkPort port, const CompileResult& program, uint64_t deadline,
               RowForm form, const std::function<bool()>& halted) {
  DebugText text(15);
  text.row_left = [form](std::span<const uint8_t, DebugText::kColumns> row) {
    print_debug_row(stdout, row, form);
  };
  while (run.clock_ns() < deadline) {
    if (run.stepper().halted()) {
      if (!halted()) break;
      run.stepper().resume(run.now_ns());
      continue;
    }
    const bool stopped = run.stopped();
    if (!program.has_debug) {
      if (stopped) break;
      run.pass(kQuietStepNs);
      continue;
    }
    const RecordResult r = read_record(run.link(), port);
    if (r.kind == RecordResult::Kind::Record) {
      render_record(text, program.debug, r.record);
    } else if (stopped && r.kind == RecordResult::Kind::Failed) {
      break;  // the last record is in
    }
  }
  if (text.row_started()) print_debug_row(stdout, text.row(text.current_row()), form);
}

// A program that stopped on a fault, said with its line when the text is known.
void report_fault(const sim::ProcessorFault& fault, const SourceMap& source) {
  if (std::optional<StatementPlace> place = source.find(BitAddress(fault.address))) {
    std::fprintf(stderr, "brimoc: the module stopped at line %u (bit %u): %s\n",
                 unsigned(place->line), unsigned(fault.address), fault.reason);
  } else {
    std::fprintf(stderr, "brimoc: the module stopped at bit %u: %s\n", unsigned(fault.address),
                 fault.reason);
  }
}

}  // namespace

int run_command(const Args& args) {
  auto processor = std::make_unique<sim::ModuleStepper>();
  sim::Surroundings& around = processor->machine().surroundings();
  RunOptions options;
  if (std::optional<int> status = read_options(args, options, around)) return *status;
  SerialOutput serial(stderr, options.form);
  around.serial_out = [&serial](uint8_t b) { serial.put(b); };

  auto program = std::make_unique<CompileResult>();
  bool has_table = false;
  std::string source;
  if (int status = load_program(options.source, *program, has_table, &source); status != 0)
    return status;
  const bool from_source = has_table;
  const StatementNames statements =
      from_source ? StatementNames(program->source, source) : StatementNames(program->image);
  for (unsigned line : options.breaks) {
    const std::optional<StatementPlace> place =
        from_source ? program->source.statement_from_line(uint16_t(line)) : std::nullopt;
    if (!from_source) return usage_error("--break needs BASIC source, and the file is an image");
    if (!place || line > program->source.last_line())
      return usage_error("--break " + std::to_string(line) + ": the text has " +
                         std::to_string(program->source.last_line()) + " lines");
    processor->set_breakpoint(place->bit.value(), true);
  }
  processor->halt_after(options.steps);

  // Timed input changes count from the program's start: a change at 0 is
  // the level its first instruction finds.
  for (const RunOptions::TimedChange& c : options.changes)
    around.schedule_from_start({uint64_t(c.seconds * double(kSecondNs)), uint8_t(c.pin), c.level});
  VcdTrace trace(around, "brimoc " BRIMO_VERSION, from_source ? &program->source : nullptr);
  if (!options.vcd_path.empty()) processor->machine().set_watcher(&trace);
  StatementTrace statement_trace(stdout, processor->machine(), statements, program->names);
  if (options.trace) processor->machine().set_statement_watcher(&statement_trace);
  SimulatedRun run(std::move(processor));
  // Each record as the module sends it, at the time of its DEBUG.
  DebugCsv csv(program->debug, program->names);
  if (!options.csv_path.empty()) {
    sim::Interpreter& machine = run.module();
    run.wire_module().on_record = [&csv, &machine](const sim::RecordBytes& bytes) {
      ModuleRecord record;
      record.bytes = bytes;
      csv.record(machine.last_start_ns() - machine.started_ns(), record);
    };
  }
  LinkPort port = 0;
  const std::optional<uint64_t> start = download_and_start(run, program->image, port);
  if (!start) return 2;
  const uint64_t deadline = *start + uint64_t(options.seconds * double(kSecondNs));
  trace.stop_at(deadline);
  sim::ModuleStepper& stepper = run.stepper();
  sim::Interpreter& module = run.module();
  bool step_limit = false;
  // A halt at a breakpoint shows the variables and goes on; the step limit
  // ends the run.
  const auto halted = [&]() {
    if (stepper.halt_reason() != platform::BoardHalt::Breakpoint) {
      step_limit = true;
      return false;
    }
    std::vector<std::string> returns;
    for (int i = 0; i < module.gosub_depth(); ++i)
      if (std::optional<uint16_t> to = module.return_address(i))
        returns.push_back(statements.where(*to));
    const uint64_t at = stepper.module_ns(run.now_ns());
    std::printf("break at %s after %s s\n%s", statements.where(module.pc()).c_str(),
                seconds_text(at - *start).c_str(),
                variable_rows(module.ram_at(at), program->names, returns).c_str());
    return true;
  };
  run_until(run, port, *program, deadline, options.form, halted);
  // Bytes as they are may leave a line open, which the last line does not join.
  const bool raw_line_open = options.form == RowForm::Raw && !serial.at_line_start();
  serial.finish();

  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "brimoc: cannot write the DEBUG output\n");
    return 2;
  }
  const uint64_t clock = std::min(run.clock_ns(), deadline);
  // The trace runs to the run's end: an END's, or the moment the run stopped.
  const uint64_t traced_to = module.state() == sim::ProcessorState::Ended
                                 ? std::min(module.busy_until(), deadline)
                                 : clock;
  const auto write = [](const std::string& path, std::string_view bytes) {
    std::string problem;
    if (write_file_atomically(path, bytes, problem)) return true;
    std::fprintf(stderr, "brimoc: cannot write %s: %s\n", shown(path).c_str(), problem.c_str());
    return false;
  };
  if (!options.vcd_path.empty()) {
    if (!write(options.vcd_path, trace.finish(traced_to))) return 2;
    if (!options.gtkw_path.empty() &&
        !write(
            options.gtkw_path,
            gtkwave_save_file(trace.signals(), dump_path_for(options.vcd_path, options.gtkw_path),
                              (traced_to - *start) / 1000, "brimoc " BRIMO_VERSION)))
      return 2;
  }
  if (!options.csv_path.empty() && !write(options.csv_path, csv.text())) return 2;
  if (raw_line_open) std::fputc('\n', stderr);
  const std::string after = seconds_text(clock - *start) + " s";
  const std::string at = statements.where(stepper.place(run.now_ns()).address);
  switch (module.state()) {
    case sim::ProcessorState::Faulted:
      report_fault(module.fault(), program->source);
      return kStatusFault;
    case sim::ProcessorState::Ended:
      std::fprintf(stderr, "brimoc: ended at END, %s, after %s s\n",
                   statements.where(module.last_address()).c_str(),
                   seconds_text(module.busy_until() - *start).c_str());
      return kStatusEnd;
    case sim::ProcessorState::WaitingSerial:
      std::fprintf(stderr, "brimoc: waiting in SERIN at %s after %s\n", at.c_str(), after.c_str());
      return kStatusSerin;
    default:
      break;
  }
  if (step_limit) {
    std::fprintf(stderr, "brimoc: %llu steps done, at %s after %s\n",
                 static_cast<unsigned long long>(options.steps), at.c_str(), after.c_str());
  } else {
    std::fprintf(stderr, "brimoc: time up after %s, at %s\n", after.c_str(), at.c_str());
  }
  return kStatusLimit;
}

}  // namespace brimo::brimoc
