// What brimo's terminal output costs, measured through a pseudo-terminal: the
// bytes of the first full frame of an editor screen, the bytes per character
// typed in the middle of a line, the bytes of a step through a program with
// the variables in view, and the processor time spent waiting for a key
// (none: the wait blocks).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/key_code.hh"
#include "fixtures/board_rig.hh"
#include "terminal/terminal.hh"
#include "terminal/terminal_screen.hh"

namespace brimo::terminal {
namespace {

constexpr int kCols = 80, kRows = 25;

// A pseudo-terminal whose far side counts what arrives. After each frame a NUL, which the renderer
// never sends, marks the end of the frame's bytes.
class CountingPty {
 public:
  CountingPty() {
    winsize ws{};
    ws.ws_col = kCols;
    ws.ws_row = kRows;
    openpty(&master_, &slave_, nullptr, nullptr, &ws);
    reader_ = std::thread([this] { read_loop(); });
  }
  ~CountingPty() {
    close(slave_);
    reader_.join();
    close(master_);
  }
  int slave() const { return slave_; }

  // Bytes that arrived since the last call, once the frame's end is in.
  size_t frame_bytes() {
    const char nul = 0;
    (void)!::write(slave_, &nul, 1);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return marks_ > 0; });
    --marks_;
    size_t n = counted_;
    counted_ = 0;
    return n;
  }

 private:
  void read_loop() {
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return;
      std::lock_guard lock(mutex_);
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] == 0) {
          ++marks_;
          done_.notify_all();
        } else {
          ++counted_;
        }
      }
    }
  }

  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable done_;
  size_t counted_ = 0;
  int marks_ = 0;
};

// An editor screen in the colour set: the frame, the menu line and text rows
// from the middle of a 2,000-line program.
struct EditorGrid {
  std::vector<platform::Cell> cells =
      std::vector<platform::Cell>(size_t(kCols) * kRows, platform::Cell{0x20, 0x13});
  platform::Cell& at(int r, int c) { return cells[size_t(r) * kCols + size_t(c)]; }

  void text_row(int row, const std::string& line) {
    for (int c = 2; c < kCols - 2; ++c) {
      size_t i = size_t(c - 2);
      at(row, c) = platform::Cell{uint8_t(i < line.size() ? line[i] : ' '), 0x13};
    }
  }

  explicit EditorGrid(int first_line) {
    for (int c = 0; c < kCols; ++c) {
      at(0, c) = platform::Cell{0xDC, 0x07};
      at(2, c) = platform::Cell{0xDC, 0x71};
      at(kRows - 1, c) = platform::Cell{0xDC, 0x10};
    }
    const std::string menu = " Run Load Save Quit";
    for (int c = 1; c < kCols - 1; ++c) {
      size_t i = size_t(c - 1);
      bool key = i == 1 || i == 5 || i == 10 || i == 15;
      at(1, c) =
          platform::Cell{uint8_t(i < menu.size() ? menu[i] : ' '), uint8_t(key ? 0x7F : 0x78)};
    }
    for (int r = 0; r < kRows; ++r) at(r, 0) = at(r, kCols - 1) = platform::Cell{0x20, 0x00};
    for (int r = 3; r < kRows - 1; ++r) {
      int n = first_line + r;
      text_row(r, std::to_string(n * 10) + "  IF B2 = " + std::to_string(n % 7) + " THEN LABEL" +
                      std::to_string(n) + "  ' check the input pin again");
    }
  }
};

void start_renderer(TerminalScreen& screen, int fd, const char* term = "xterm-256color") {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  screen.start(fd, fd, term, true);
  screen.resize(kCols, kRows);
}

void BM_FirstFullFrame(benchmark::State& state) {
  CountingPty pty;
  EditorGrid grid(1000);
  size_t bytes = 0;
  for (auto _ : state) {
    TerminalScreen screen;
    start_renderer(screen, pty.slave());
    pty.frame_bytes();
    screen.show(grid.cells.data(), kCols, kRows);
    bytes = pty.frame_bytes();
    screen.stop();
    pty.frame_bytes();
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_FirstFullFrame)->Iterations(20)->Unit(benchmark::kMillisecond);

// Typing in the middle of lines of a 2,000-line program: each key inserts a
// character at the cursor, the rest of the line moves one cell right and the
// cursor cell follows. Ten keys go to each visible line in turn; moving the
// cursor to the next line is a key of its own and not counted.
void BM_TypedCharacterMidLine(benchmark::State& state, const char* term) {
  CountingPty pty;
  TerminalScreen screen;
  start_renderer(screen, pty.slave(), term);
  pty.frame_bytes();
  const int first_line = 1000;
  EditorGrid grid(first_line);
  std::vector<std::string> lines;
  for (int r = 3; r < kRows - 1; ++r) {
    int n = first_line + r;
    lines.push_back(std::to_string(n * 10) + " IF B2 = " + std::to_string(n % 7) + " THEN LABEL" +
                    std::to_string(n % 50));
  }
  std::vector<size_t> cursor(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    cursor[i] = lines[i].size() / 2;
    grid.text_row(int(i) + 3, lines[i]);
  }
  screen.show(grid.cells.data(), kCols, kRows);
  pty.frame_bytes();
  size_t total = 0, keys = 0, changed = 0;
  int previous = -1;
  for (auto _ : state) {
    for (int k = 0; k < 200; ++k) {
      size_t i = size_t(k / 10) % lines.size();
      if (previous != int(i)) {
        if (previous >= 0) grid.text_row(previous + 3, lines[size_t(previous)]);
        grid.at(int(i) + 3, int(cursor[i]) + 2).attr = 0x31;
        screen.show(grid.cells.data(), kCols, kRows);
        pty.frame_bytes();
      }
      std::vector<platform::Cell> before = grid.cells;
      lines[i].insert(cursor[i], 1, char('a' + k % 26));
      ++cursor[i];
      grid.text_row(int(i) + 3, lines[i]);
      grid.at(int(i) + 3, int(cursor[i]) + 2).attr = 0x31;
      previous = int(i);
      for (size_t c = 0; c < grid.cells.size(); ++c) changed += grid.cells[c] != before[c];
      screen.show(grid.cells.data(), kCols, kRows);
      total += pty.frame_bytes();
      ++keys;
    }
  }
  state.counters["bytes_per_key"] = double(total) / double(keys);
  state.counters["cells_per_key"] = double(changed) / double(keys);
  state.counters["bytes_per_cell"] = double(total) / double(changed);
  screen.stop();
}
BENCHMARK_CAPTURE(BM_TypedCharacterMidLine, xterm_256color, "xterm-256color")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypedCharacterMidLine, tmux_256color, "tmux-256color")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypedCharacterMidLine, xterm_16color, "xterm-16color")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypedCharacterMidLine, xterm_8color, "xterm")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The text rows of a program in assist mode's colours, roughly: keywords
// white, names light green, numbers light magenta, comments cyan, the rest
// light grey.
void colour_words(EditorGrid& grid, int row) {
  auto at = [&](int c) -> platform::Cell& { return grid.at(row, c); };
  for (int c = 2; c < kCols - 2;) {
    uint8_t ch = at(c).ch;
    int end = c + 1;
    uint8_t attr = 0x17;
    if (ch == '\'') {
      end = kCols - 2;
      attr = 0x13;
    } else if (std::isdigit(ch)) {
      while (end < kCols - 2 && std::isdigit(at(end).ch)) ++end;
      attr = 0x1D;
    } else if (std::isupper(ch)) {
      while (end < kCols - 2 && std::isalnum(at(end).ch)) ++end;
      attr = end - c > 2 ? 0x1F : 0x1B;
    } else if (std::isalpha(ch)) {
      while (end < kCols - 2 && std::isalnum(at(end).ch)) ++end;
      attr = 0x1A;
    } else if (ch == ' ') {
      attr = 0x13;
    }
    for (int i = c; i < end; ++i) at(i).attr = attr;
    c = end;
  }
}

// The processor time the renderer spends on a frame of the editor's most
// common changes: the view scrolled by a line (Down at the bottom, Up at the
// top), by a page (PgDn), and the cursor moved down a line inside the view;
// with the text in one colour and in assist mode's colours. The bytes per
// frame are counted too.
enum class Move { DownScrolling, UpScrolling, PageDown, DownInside };
void BM_EditorFrame(benchmark::State& state, Move move, bool assist) {
  // The frames go into a file in memory: what is timed is the renderer's
  // work and its one write.
  int out = memfd_create("frames", 0);
  TerminalScreen screen;
  start_renderer(screen, out);
  auto grid_at = [&](int first, int cursor_row) {
    EditorGrid g(first);
    if (assist)
      for (int r = 3; r < kRows - 1; ++r) colour_words(g, r);
    g.at(cursor_row, 2).attr = 0x31;
    return g;
  };
  int first = 0, cursor = kRows - 2;
  std::vector<EditorGrid> grids;
  for (int i = 0; i < 64; ++i) {
    switch (move) {
      case Move::DownScrolling:
        ++first;
        break;
      case Move::UpScrolling:
        first = first == 0 ? 999 : first - 1;
        break;
      case Move::PageDown:
        first += kRows - 5;
        break;
      case Move::DownInside:
        cursor = cursor == kRows - 2 ? 3 : cursor + 1;
        break;
    }
    grids.push_back(grid_at(first, cursor));
  }
  screen.show(grids.back().cells.data(), kCols, kRows);
  off_t start = lseek(out, 0, SEEK_CUR);
  size_t frames = 0;
  for (auto _ : state) {
    screen.show(grids[frames % grids.size()].cells.data(), kCols, kRows);
    ++frames;
  }
  // Each pass over the grids begins with a jump back: the frames after the
  // first pass are what is counted.
  state.counters["bytes_per_frame"] = double(lseek(out, 0, SEEK_CUR) - start) / double(frames);
  screen.stop();
  close(out);
}
BENCHMARK_CAPTURE(BM_EditorFrame, down_scrolling, Move::DownScrolling, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EditorFrame, up_scrolling, Move::UpScrolling, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EditorFrame, page_down, Move::PageDown, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EditorFrame, down_inside, Move::DownInside, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EditorFrame, assist_down_scrolling, Move::DownScrolling, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EditorFrame, assist_page_down, Move::PageDown, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EditorFrame, assist_down_inside, Move::DownInside, true)
    ->Unit(benchmark::kMicrosecond);

void BM_IdleKeyWait(benchmark::State& state) {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_col = kCols;
  ws.ws_row = kRows;
  openpty(&master, &slave, nullptr, nullptr, &ws);
  std::thread drain([master] {
    char buf[4096];
    while (::read(master, buf, sizeof buf) > 0) {
    }
  });
  std::setlocale(LC_CTYPE, "C.UTF-8");
  double cpu_ms = 0, wall_ms = 0;
  {
    TerminalConfig config;
    config.in_fd = config.out_fd = slave;
    config.term = "xterm-256color";
    Terminal terminal(config);
    terminal.enter_full_screen();
    for (auto _ : state) {
      // A key arrives after 300 ms; the wait before it should cost nothing.
      std::thread typist([master] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)!::write(master, "x", 1);
      });
      timespec c0, c1;
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
      auto w0 = std::chrono::steady_clock::now();
      terminal.wait_for_key();
      auto w1 = std::chrono::steady_clock::now();
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
      terminal.read_key();
      typist.join();
      cpu_ms += double(c1.tv_sec - c0.tv_sec) * 1e3 + double(c1.tv_nsec - c0.tv_nsec) / 1e6;
      wall_ms += std::chrono::duration<double, std::milli>(w1 - w0).count();
    }
    terminal.leave_full_screen();
  }
  state.counters["cpu_ms_per_wait"] = cpu_ms / double(state.iterations());
  state.counters["wall_ms_per_wait"] = wall_ms / double(state.iterations());
  close(slave);
  drain.join();
  close(master);
}
BENCHMARK(BM_IdleKeyWait)->Iterations(3)->Unit(benchmark::kMillisecond);

// Stepping through a program with the variables in view: the whole of
// brimo over the simulated board at 80 x 25, each of its screens rendered
// as the terminal would get it. Each F7 moves the mark down one line and
// changes one variable (a byte, and the word it is part of), the changed
// values marked; the target is at most 300 bytes a step.
void BM_StepWithTheVariablesInView(benchmark::State& state, const char* term) {
  CountingPty pty;
  TerminalScreen screen;
  start_renderer(screen, pty.slave(), term);
  pty.frame_bytes();
  size_t total = 0, steps = 0;
  for (auto _ : state) {
    test::BoardRig rig;
    std::string program = "again:\r";
    for (int b = 4; b < 14; ++b) {
      const std::string name = 'B' + std::to_string(b);
      program.append(name).append(" = ").append(name).append(" + 1\r");
    }
    program += "GOTO again";
    rig.host.keys.type(program).key(key::F7).pause(std::chrono::seconds(1));
    constexpr int kSteps = 40;
    for (int i = 0; i < kSteps; ++i)
      rig.host.keys.key(key::F7).pause(std::chrono::milliseconds(50));
    // The bytes each screen costs once the first step's key is read.
    const size_t first_step = size_t(2) * kSteps;
    size_t counted = 0;
    rig.host.keys.on_wait = [&] {
      screen.show(rig.host.screen.grid.data(), kCols, kRows);
      const size_t bytes = pty.frame_bytes();
      if (rig.host.keys.pending() < first_step) counted += bytes;
    };
    rig.run();
    total += counted;
    steps += kSteps;
  }
  state.counters["bytes_per_step"] = double(total) / double(steps);
  screen.stop();
}
BENCHMARK_CAPTURE(BM_StepWithTheVariablesInView, xterm_256color, "xterm-256color")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StepWithTheVariablesInView, tmux_256color, "tmux-256color")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brimo::terminal
