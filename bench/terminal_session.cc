// The whole program through a pseudo-terminal, as a user drives it: brimo
// starts with a 2,000-line text, the cursor goes to the middle of a line, and
// 200 characters are typed one at a time: all into that line (which then
// outgrows the window, so the view scrolls sideways with each key), or 20
// into each of ten lines (moving to the next line is not counted). Counted are
// the bytes the terminal receives: the start (banner and first full frame)
// and the average per typed key.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/command_line.hh"
#include "app/program.hh"
#include "disk/posix_dos_files.hh"
#include "terminal/terminal.hh"
#include "testing/null_devices.hh"

namespace brimo::terminal {
namespace {

class PtyHost : public platform::Host {
 public:
  PtyHost(int fd, const std::string& dir) : terminal(config(fd)), file_services(dir) {}
  static TerminalConfig config(int fd) {
    TerminalConfig c;
    c.in_fd = c.out_fd = fd;
    c.term = "xterm-256color";
    return c;
  }
  platform::Display& display() override { return terminal; }
  platform::Keyboard& keyboard() override { return terminal; }
  platform::System& system() override { return terminal; }
  platform::DosFiles& files() override { return file_services; }
  platform::PrinterPorts& printer_ports() override { return no_ports; }
  std::string link_notice() override { return "no module link"; }
  std::string full_screen_problem() override { return terminal.full_screen_problem(); }

  Terminal terminal;
  disk::PosixDosFiles file_services;
  testing::NoPorts no_ports;
};

struct Counter {
  std::atomic<size_t> bytes{0};
  std::atomic<int64_t> last_ns{0};
  static int64_t now() {
    return std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1);
  }
  // Waits until nothing has arrived for 20 ms.
  void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    while (now() - last_ns.load() < 20'000'000)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
};

void BM_TypingInTheProgram(benchmark::State& state) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::string dir =
      std::filesystem::temp_directory_path() / ("brimo-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream text(dir + "/TEST.BAS", std::ios::binary);
    for (int n = 1; n <= 2000; ++n)
      text << n * 10 << " IF B2 = " << n % 7 << " THEN LABEL" << n % 50 << "\r\n";
  }
  size_t start_bytes = 0, typed_bytes = 0;
  for (auto _ : state) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    openpty(&master, &slave, nullptr, nullptr, &ws);
    Counter counter;
    counter.last_ns = Counter::now();
    std::thread reader([&] {
      char buf[4096];
      for (;;) {
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return;
        counter.bytes += size_t(n);
        counter.last_ns = Counter::now();
      }
    });
    std::thread program_thread([&] {
      PtyHost host(slave, dir);
      Program program(host);
      const char* argv[] = {"brimo", "TEST.BAS"};
      run_program(program, make_command_line(2, argv).tail);
    });
    auto send = [&](const char* keys) {
      (void)!::write(master, keys, strlen(keys));
      counter.settle();
    };
    counter.settle();
    start_bytes = counter.bytes.exchange(0);
    // To the middle of line 1,000: 49 pages of 21 lines, 20 lines down, 10 right.
    for (int i = 0; i < 49; ++i) send("\x1b[6~");
    for (int i = 0; i < 20; ++i) send("\x1b[B");
    send("\x1b[H");
    for (int i = 0; i < 10; ++i) send("\x1b[C");
    counter.bytes = 0;
    typed_bytes = 0;
    const int per_line = int(state.range(0));
    for (int k = 0; k < 200; ++k) {
      if (k > 0 && k % per_line == 0) {
        typed_bytes += counter.bytes.exchange(0);
        send("\x1b[B");
        send("\x1b[H");
        for (int i = 0; i < 10; ++i) send("\x1b[C");
        counter.bytes = 0;
      }
      char key[2] = {char('a' + k % 26), 0};
      send(key);
    }
    typed_bytes += counter.bytes.exchange(0);
    send("\x1bq");
    send("n");
    program_thread.join();
    close(slave);
    reader.join();
    close(master);
  }
  std::filesystem::remove_all(dir);
  state.counters["start_bytes"] = double(start_bytes);
  state.counters["bytes_per_key"] = double(typed_bytes) / 200.0;
}
BENCHMARK(BM_TypingInTheProgram)
    ->ArgNames({"keys_per_line"})
    ->Arg(200)
    ->Arg(20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brimo::terminal
