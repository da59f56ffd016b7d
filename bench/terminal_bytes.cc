// Bytes that a terminal receives per key: the real brimo binary on a
// 1,500-line program at 80 x 25 with TERM=xterm-256color, driven through a
// pseudo-terminal whose far side answers nothing, and inside tmux (its pane's
// output counted through pipe-pane); nano on the same file beside it where it
// is installed. brimo runs with settings of its own (not the user's), once
// with assist mode off and once with it on (the column "assist"). Each key
// class is typed a few times and the mean is reported; at the end the table
// of all of them is printed, with what assist mode costs beside the mode off.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kColumns = 80, kRows = 25;
constexpr int kLines = 1500;
// Output that stops for this long is taken as complete.
constexpr auto kQuiet = std::chrono::milliseconds(60);

std::string source_dir() {
  return BRIMO_SOURCE_DIR;
}
std::string brimo_binary() {
  return std::string(BRIMO_BINARY_DIR) + "/brimo";
}

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string p = dir;
    p += '/';
    p += name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

// The program: the examples one after the other until 1,500 lines, CR LF.
std::vector<std::string> program_lines() {
  std::vector<std::string> examples;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(source_dir() + "/examples"))
    if (e.path().extension() == ".bas") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      examples.push_back(line);
    }
  }
  std::vector<std::string> lines;
  while (lines.size() < size_t(kLines)) lines.push_back(examples[lines.size() % examples.size()]);
  return lines;
}

// One editor in one terminal: keys go in, the bytes that come out are
// counted.
class Session {
 public:
  virtual ~Session() = default;
  virtual void send(const std::string& keys) = 0;
  virtual size_t bytes() = 0;
  // Waits until the output has been quiet for a while.
  void settle() {
    size_t last = bytes();
    auto since = Clock::now();
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      size_t now = bytes();
      if (now != last) {
        last = now;
        since = Clock::now();
      } else if (Clock::now() - since >= kQuiet) {
        return;
      }
    }
  }
  // The bytes that the keys bring, once they are all out.
  size_t key(const std::string& keys) {
    settle();
    size_t before = bytes();
    send(keys);
    settle();
    return bytes() - before;
  }
};

// A pseudo-terminal whose far side reads everything and answers nothing.
class PtySession : public Session {
 public:
  PtySession(const std::vector<std::string>& argv, const std::string& dir) {
    winsize ws{};
    ws.ws_col = kColumns;
    ws.ws_row = kRows;
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      unsetenv("TMUX");
      std::vector<char*> args;
      args.reserve(argv.size() + 1);
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    reader_ = std::thread([this] {
      char buf[8192];
      for (;;) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return;
        if (count_ == 0) first_byte_ = Clock::now();
        count_ += size_t(n);
        last_byte_ = Clock::now();
      }
    });
  }
  ~PtySession() override {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(master_);
    reader_.join();
  }
  void send(const std::string& keys) override { (void)!::write(master_, keys.data(), keys.size()); }
  size_t bytes() override { return count_; }
  // Milliseconds from the start to the last byte of the first output.
  double first_output_ms() const {
    return std::chrono::duration<double, std::milli>(last_byte_.load() - started_).count();
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::thread reader_;
  std::atomic<size_t> count_{0};
  Clock::time_point started_;
  std::atomic<Clock::time_point> first_byte_{}, last_byte_{};
};

// A tmux pane of its own server; what the program writes to the pane is
// piped to a file, whose size is the count.
class TmuxSession : public Session {
 public:
  TmuxSession(const std::vector<std::string>& argv, const std::string& dir)
      : socket_("brimo-bytes-" + std::to_string(getpid())), log_(dir + "/pane.out") {
    std::string command =
        "cd '" + dir + "' && stty -echo && read go && exec env TERM=xterm-256color";
    for (const std::string& a : argv) command += " '" + a + "'";
    tmux("new-session -d -s bytes -x " + std::to_string(kColumns) + " -y " + std::to_string(kRows) +
         " \"" + command + "\"");
    tmux("set -g status off");
    tmux("set -s escape-time 10");
    tmux("resize-window -t bytes -x " + std::to_string(kColumns) + " -y " + std::to_string(kRows));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tmux("pipe-pane -O -t bytes 'cat > " + log_ + "'");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tmux("send-keys -t bytes Enter");
  }
  ~TmuxSession() override { tmux("kill-server"); }
  void send(const std::string& keys) override {
    std::string hex;
    char b[4];
    for (unsigned char c : keys) {
      std::snprintf(b, sizeof b, " %02x", c);
      hex += b;
    }
    tmux("send-keys -t bytes -H" + hex);
  }
  size_t bytes() override {
    struct stat st {};
    return stat(log_.c_str(), &st) == 0 ? size_t(st.st_size) : 0;
  }

 private:
  void tmux(const std::string& args) {
    std::string cmd = "tmux -L " + socket_ + " -f /dev/null " + args + " >/dev/null 2>&1";
    (void)!std::system(cmd.c_str());
  }
  std::string socket_;
  std::string log_;
};

const std::string kDown = "\x1b[B", kUp = "\x1b[A", kRight = "\x1b[C", kHome = "\x1b[H",
                  kEnd = "\x1b[F", kPgDn = "\x1b[6~", kDel = "\x1b[3~", kBackspace = "\x7f";

std::string times(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

struct Row {
  const char* name;
  const char* target;
};
// clang-format off
const Row kRowsOfTable[] = {
    {"first frame",                                        "1500"},
    {"character mid-line",                                 "61"},
    {"Backspace mid-line",                                 "46"},
    {"Del mid-line",                                       "44"},
    {"Down inside the view",                               "44"},
    {"Down scrolling the view",                            "85"},
    {"PgDn",                                               "880"},
    {"typing at a line end, view scrolls sideways (120)",  "190 pty, 170 tmux"},
};
// clang-format on

// column -> row -> bytes per key
std::map<std::string, std::map<std::string, double>> table;
std::vector<std::string> columns;
std::map<std::string, double> first_frame_ms;

// Types every key class into a started session; the editor is brimo or nano.
void drive(Session& s, const std::vector<std::string>& lines, bool brimo,
           std::map<std::string, double>& out) {
  s.settle();
  out["first frame"] = double(s.bytes());
  // A line of 24 to 40 characters past line 700, for the edits in mid-line,
  // and a long one after it, for typing at its end.
  size_t mid = 700;
  while (lines[mid].size() < 24 || lines[mid].size() > 40) ++mid;
  auto mean = [&](const std::string& key, int n) {
    size_t total = 0;
    for (int i = 0; i < n; ++i) total += s.key(key);
    return double(total) / n;
  };
  // To the line: its row is the bottom of the view.
  s.key(times(kDown, int(mid)));
  s.key(kHome + times(kRight, int(lines[mid].size() / 2)));
  out["character mid-line"] = mean("x", 10);
  out["Backspace mid-line"] = mean(kBackspace, 10);
  out["Del mid-line"] = mean(kDel, 10);
  // Up into the view, then down inside it; then down past its bottom.
  s.key(times(kUp, 12));
  out["Down inside the view"] = mean(kDown, 10);
  s.key(times(kDown, 2));
  out["Down scrolling the view"] = mean(kDown, 10);
  // Down to the long line, to its end, and typing past the window's edge.
  size_t wide = mid + 20;
  while (lines[wide].size() < 60 || lines[wide].size() > 75) ++wide;
  s.key(times(kDown, int(wide - (mid + 10))));
  s.key(kEnd);
  size_t total = 0;
  for (int i = 0; i < 120; ++i) total += s.key(std::string(1, char('a' + i % 26)));
  out["typing at a line end, view scrolls sideways (120)"] = double(total) / 120;
  out["PgDn"] = mean(kPgDn, 5);
  (void)brimo;
}

struct Editor {
  std::string name;
  std::vector<std::string> argv;
  bool brimo;
  bool assist = false;  // brimo's assist mode
};

// brimo's own settings in the run's directory, through XDG_CONFIG_HOME: the
// command to start it with them.
std::vector<std::string> with_settings(const Editor& editor, const std::string& dir) {
  if (!editor.brimo) return editor.argv;
  fs::create_directories(dir + "/config/brimo");
  std::ofstream(dir + "/config/brimo/settings")
      << (editor.assist ? "assist = on\n" : "assist = off\n");
  std::vector<std::string> argv{find_program("env"), "XDG_CONFIG_HOME=" + dir + "/config"};
  argv.insert(argv.end(), editor.argv.begin(), editor.argv.end());
  return argv;
}

void run(benchmark::State& state, const Editor& editor, bool in_tmux) {
  std::vector<std::string> lines = program_lines();
  for (auto _ : state) {
    std::string dir =
        fs::temp_directory_path() / ("brimo-bytes-" + std::to_string(getpid()) + "-" + editor.name);
    fs::create_directories(dir);
    {
      std::ofstream text(dir + "/TEST.BAS", std::ios::binary);
      for (const std::string& l : lines) text << l << "\r\n";
    }
    std::map<std::string, double> out;
    std::string column = editor.name + (in_tmux ? " tmux" : " pty");
    const std::vector<std::string> argv = with_settings(editor, dir);
    if (in_tmux) {
      TmuxSession s(argv, dir);
      drive(s, lines, editor.brimo, out);
    } else {
      PtySession s(argv, dir);
      s.settle();
      first_frame_ms[column] = s.first_output_ms() - double(kQuiet.count()) * 0;
      drive(s, lines, editor.brimo, out);
    }
    fs::remove_all(dir);
    table[column] = out;
    if (std::find(columns.begin(), columns.end(), column) == columns.end())
      columns.push_back(column);
    for (const auto& [k, v] : out) state.counters[k] = v;
  }
}

void print_table() {
  std::printf("\nBytes the terminal receives per key (80 x 25, TERM=xterm-256color, %d lines)\n\n",
              kLines);
  std::printf("%-52s", "key");
  for (const std::string& c : columns) std::printf(" %12s", c.c_str());
  std::printf("  %s\n", "target (brimo)");
  for (const Row& r : kRowsOfTable) {
    std::printf("%-52s", r.name);
    for (const std::string& c : columns) std::printf(" %12.0f", table[c][r.name]);
    std::printf("  %s\n", r.target);
  }
  for (const auto& [c, ms] : first_frame_ms)
    std::printf("\n%s: first output complete %.1f ms after the start", c.c_str(), ms);
  std::printf("\n");
  // Assist mode against the mode off, where both ran.
  bool header = false;
  for (const char* where : {" pty", " tmux"}) {
    const std::string off = std::string("brimo") + where, on = std::string("assist") + where;
    if (!table.count(off) || !table.count(on)) continue;
    if (!header) {
      std::printf("\nAssist mode's bytes over the mode off's\n\n%-52s", "key");
      for (const char* w : {" pty", " tmux"})
        std::printf(" %12s", (std::string("ratio") + w).c_str());
      std::printf("\n");
      header = true;
    }
  }
  if (header) {
    for (const Row& r : kRowsOfTable) {
      std::printf("%-52s", r.name);
      for (const char* where : {" pty", " tmux"}) {
        const std::string off = std::string("brimo") + where, on = std::string("assist") + where;
        if (!table.count(off) || !table.count(on) || table[off][r.name] == 0) {
          std::printf(" %12s", "-");
        } else {
          std::printf(" %12.2f", table[on][r.name] / table[off][r.name]);
        }
      }
      std::printf("\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  std::vector<Editor> editors{{"brimo", {brimo_binary(), "TEST.BAS"}, true},
                              {"assist", {brimo_binary(), "TEST.BAS"}, true, true}};
  if (std::string nano = find_program("nano"); !nano.empty())
    editors.push_back({"nano", {nano, "--ignorercfiles", "TEST.BAS"}, false});
  bool have_tmux = !find_program("tmux").empty();
  for (const Editor& e : editors) {
    benchmark::RegisterBenchmark(("BM_BytesPerKey/" + e.name + "/pty").c_str(),
                                 [e](benchmark::State& s) { run(s, e, false); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    if (have_tmux)
      benchmark::RegisterBenchmark(("BM_BytesPerKey/" + e.name + "/tmux").c_str(),
                                   [e](benchmark::State& s) { run(s, e, true); })
          ->Iterations(1)
          ->Unit(benchmark::kSecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_table();
  return 0;
}
