// What a terminal receives per key, how long a key takes to show and how
// much memory the editor holds: the real brimo binary on a 1,500-line program
// at 80 x 25 with TERM=xterm-256color, beside nano (and vim, where it is
// installed) in the same run. Each editor runs in a pseudo-terminal whose far
// side answers nothing, and inside tmux (its pane's output counted through
// pipe-pane). brimo runs with settings of its own, with assist mode off
// ("brimo") and on ("assist"); nano plain on the same file ("nano"), and nano
// and vim highlighting a C file of the same shape ("nano C", "vim C": the
// program with its comments as C comments).
//
// A key's latency is the time from writing its bytes into the pseudo-terminal
// to the last byte of what it brings, measured with the editors open side by
// side and the keys going to each in turn (BM_LatencySideBySide). Peak memory
// is the editor's VmHWM at the end of its pseudo-terminal session.
//
// Every session ends cleanly: the editor gets a hangup and the run waits for
// it to end (brimo writes its emergency copy beside the file then). Each
// editor runs in a temporary directory of its own, which is also its HOME and
// TMPDIR, and which is removed afterwards.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
// How long an editor may take to end after its hangup.
constexpr auto kEndWait = std::chrono::seconds(10);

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

// The same lines as C would have them: a comment from ' on becomes one from
// // on, so that a C highlighter colours as many runs as brimo does.
std::vector<std::string> as_c(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::string l : lines) {
    bool quoted = false;
    for (size_t i = 0; i < l.size(); ++i) {
      if (l[i] == '"') quoted = !quoted;
      if (l[i] == '\'' && !quoted) {
        l.replace(i, 1, "//");
        break;
      }
    }
    out.push_back(l);
  }
  return out;
}

// Milliseconds between two times.
double ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Whether a process is still there (it need not be a child of this one).
bool alive(pid_t pid) {
  return kill(pid, 0) == 0 || errno != ESRCH;
}

// The peak resident size of a process in kB, 0 when it cannot be read.
long vm_hwm_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// One editor in one terminal: keys go in, the bytes that come out are
// counted.
class Session {
 public:
  virtual ~Session() = default;
  virtual void send(const std::string& keys) = 0;
  virtual size_t bytes() = 0;
  // When the last byte arrived, where that is known.
  virtual Clock::time_point last_byte() { return {}; }
  // The processor time the editor has used so far, in microseconds, where
  // that is known.
  virtual double cpu_us() { return -1; }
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
  // The bytes that the keys bring, once they are all out; the latency of
  // the last key sent is kept.
  size_t key(const std::string& keys) {
    settle();
    size_t before = bytes();
    double cpu_before = cpu_us();
    auto sent = Clock::now();
    send(keys);
    settle();
    size_t n = bytes() - before;
    latency_ms = (n > 0 && last_byte() > sent) ? ms(sent, last_byte()) : -1;
    key_cpu_us = cpu_before >= 0 ? cpu_us() - cpu_before : -1;
    return n;
  }
  double latency_ms = -1;
  double key_cpu_us = -1;
};

// A pseudo-terminal whose far side reads everything and answers nothing.
class PtySession : public Session {
 public:
  PtySession(const std::vector<std::string>& argv, const std::string& dir) {
    winsize ws{};
    ws.ws_col = kColumns;
    ws.ws_row = kRows;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("HOME", dir.c_str(), 1);
      setenv("TMPDIR", dir.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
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
        count_ += size_t(n);
        last_byte_ = Clock::now();
      }
    });
  }
  ~PtySession() override { finish(); }
  // Hangs up and waits for the editor to end; its peak memory is read first.
  void finish() {
    if (pid_ <= 0) return;
    peak_kb = vm_hwm_kb(pid_);
    kill(pid_, SIGHUP);
    auto deadline = Clock::now() + kEndWait;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        std::fprintf(stderr, "an editor did not end after its hangup: killed\n");
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    // The far side is closed now: the reader sees its end.
    reader_.join();
    close(master_);
  }
  void send(const std::string& keys) override { (void)!::write(master_, keys.data(), keys.size()); }
  size_t bytes() override { return count_; }
  Clock::time_point last_byte() override { return last_byte_; }
  double cpu_us() override {
    // The scheduler's count of the time the editor ran, in user and kernel
    // mode alike, in nanoseconds.
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/schedstat");
    double ns = -1;
    return stat >> ns ? ns / 1e3 : -1;
  }
  long peak_kb = 0;

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::thread reader_;
  std::atomic<size_t> count_{0};
  std::atomic<Clock::time_point> last_byte_{};
};

// A tmux pane of its own server; what the program writes to the pane is
// piped to a file, whose size is the count.
class TmuxSession : public Session {
 public:
  TmuxSession(const std::vector<std::string>& argv, const std::string& dir)
      : socket_("brimo-bytes-" + std::to_string(getpid())), log_(dir + "/pane.out") {
    std::string command =
        "cd '" + dir + "' && stty -echo && read go && exec env TERM=xterm-256color";
    command += " HOME='" + dir + "' TMPDIR='" + dir + "' XDG_CONFIG_HOME='" + dir + "/config'";
    for (const std::string& a : argv) command += " '" + a + "'";
    tmux("new-session -d -s bytes -x " + std::to_string(kColumns) + " -y " + std::to_string(kRows) +
         " \"" + command + "\"");
    tmux("set -g status off");
    tmux("set -s escape-time 10");
    tmux("resize-window -t bytes -x " + std::to_string(kColumns) + " -y " + std::to_string(kRows));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tmux("pipe-pane -O -t bytes 'cat > " + log_ + "'");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pane_pid_ = std::atoi(tmux_output("display -p -t bytes '#{pane_pid}'").c_str());
    tmux("send-keys -t bytes Enter");
  }
  ~TmuxSession() override {
    // The server's end hangs the pane up; the editor ends after it.
    tmux("kill-server");
    auto deadline = Clock::now() + kEndWait;
    while (pane_pid_ > 0 && alive(pane_pid_)) {
      if (Clock::now() > deadline) {
        std::fprintf(stderr, "an editor in tmux did not end after its hangup: killed\n");
        kill(pane_pid_, SIGKILL);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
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
  std::string command(const std::string& args) const {
    return "tmux -L " + socket_ + " -f /dev/null " + args;
  }
  void tmux(const std::string& args) {
    (void)!std::system((command(args) + " >/dev/null 2>&1").c_str());
  }
  std::string tmux_output(const std::string& args) {
    std::string out;
    if (FILE* p = popen((command(args) + " 2>/dev/null").c_str(), "r")) {
      char buf[64];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    return out;
  }
  std::string socket_;
  std::string log_;
  pid_t pane_pid_ = -1;
};

const std::string kDown = "\x1b[B", kUp = "\x1b[A", kRight = "\x1b[C", kHome = "\x1b[H",
                  kEnd = "\x1b[F", kPgDn = "\x1b[6~", kPgUp = "\x1b[5~", kDel = "\x1b[3~",
                  kBackspace = "\x7f";

std::string times(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

const char* const kKeyRows[] = {
    "first frame",
    "character mid-line",
    "Backspace mid-line",
    "Del mid-line",
    "Down inside the view",
    "Down scrolling the view",
    "PgDn",
    "typing at a line end, view scrolls sideways (120)",
};

struct Measured {
  std::map<std::string, double> bytes;
  long peak_kb = 0;
};

// column -> what was measured
std::map<std::string, Measured> table;
std::vector<std::string> columns;

// The keys whose latency is measured, and editor -> key -> latencies in ms.
const char* const kLatencyRows[] = {"character typed",
                                    "Backspace",
                                    "Down inside the view",
                                    "Down scrolling the view",
                                    "Up scrolling the view",
                                    "PgDn",
                                    "PgUp"};
std::map<std::string, std::map<std::string, std::vector<double>>> latencies;
// editor -> key -> processor time per key in microseconds
std::map<std::string, std::map<std::string, std::vector<double>>> key_cpu;
std::vector<std::string> latency_columns;

// Types every key class into a started session.
void drive(Session& s, const std::vector<std::string>& lines, Measured& out) {
  s.settle();
  out.bytes["first frame"] = double(s.bytes());
  // A line of 24 to 40 characters past line 700, for the edits in mid-line,
  // and a long one after it, for typing at its end.
  size_t mid = 700;
  while (lines[mid].size() < 24 || lines[mid].size() > 40) ++mid;
  auto mean = [&](const char* row, const std::string& key, int n) {
    size_t total = 0;
    for (int i = 0; i < n; ++i) total += s.key(key);
    out.bytes[row] = double(total) / n;
  };
  // To the line: its row is the bottom of the view.
  s.key(times(kDown, int(mid)));
  s.key(kHome + times(kRight, int(lines[mid].size() / 2)));
  mean("character mid-line", "x", 20);
  mean("Backspace mid-line", kBackspace, 20);
  mean("Del mid-line", kDel, 20);
  // Up into the view, then down inside it; then down past its bottom.
  s.key(times(kUp, 22));
  mean("Down inside the view", kDown, 20);
  s.key(times(kDown, 2));
  mean("Down scrolling the view", kDown, 20);
  // Down to the long line, to its end, and typing past the window's edge.
  size_t wide = mid + 20;
  while (lines[wide].size() < 60 || lines[wide].size() > 75) ++wide;
  s.key(times(kDown, int(wide - (mid + 20))));
  s.key(kEnd);
  size_t total = 0;
  for (int i = 0; i < 120; ++i) total += s.key(std::string(1, char('a' + i % 26)));
  out.bytes["typing at a line end, view scrolls sideways (120)"] = double(total) / 120;
  mean("PgDn", kPgDn, 10);
}

struct Editor {
  std::string name;
  std::vector<std::string> argv;
  bool brimo = false;
  bool assist = false;  // brimo's assist mode
  bool c_file = false;  // edits TEST.C, the program as C
};

// The editor's files in the run's directory: the text, and brimo's and
// nano's settings.
void prepare(const Editor& editor, const std::string& dir, const std::vector<std::string>& lines) {
  fs::create_directories(dir + "/config/brimo");
  std::ofstream(dir + "/config/brimo/settings")
      << (editor.assist ? "assist = on\n" : "assist = off\n");
  std::ofstream(dir + "/nanorc") << "include \"/usr/share/nano/c.nanorc\"\n";
  std::ofstream text(dir + (editor.c_file ? "/TEST.C" : "/TEST.BAS"), std::ios::binary);
  for (const std::string& l : editor.c_file ? as_c(lines) : lines) text << l << "\r\n";
}

void run(benchmark::State& state, const Editor& editor, bool in_tmux) {
  std::vector<std::string> lines = program_lines();
  for (auto _ : state) {
    std::string dir = fs::temp_directory_path() / ("brimo-bytes-" + std::to_string(getpid()) + "-" +
                                                   std::to_string(columns.size()));
    fs::create_directories(dir);
    prepare(editor, dir, lines);
    std::vector<std::string> argv = editor.argv;
    for (std::string& a : argv)
      if (size_t at = a.find("@RC"); at != std::string::npos) a.replace(at, 3, dir + "/nanorc");
    Measured out;
    std::string column = editor.name + (in_tmux ? " tmux" : " pty");
    if (in_tmux) {
      TmuxSession s(argv, dir);
      drive(s, lines, out);
    } else {
      PtySession s(argv, dir);
      drive(s, lines, out);
      s.finish();
      out.peak_kb = s.peak_kb;
    }
    std::error_code error;
    fs::remove_all(dir, error);
    if (error) state.SkipWithError(("cannot remove " + dir + ": " + error.message()).c_str());
    table[column] = out;
    if (std::find(columns.begin(), columns.end(), column) == columns.end())
      columns.push_back(column);
    for (const auto& [k, v] : out.bytes) state.counters[k] = v;
  }
}

// The editors side by side, each in a pseudo-terminal of its own, all open
// at once: each key goes to one editor after the other, so that whatever
// else the machine does falls on all of them alike. Every key class is
// typed many times in each round; a round types each of them once.
void latency(benchmark::State& state, const std::vector<Editor>& editors) {
  std::vector<std::string> lines = program_lines();
  for (auto _ : state) {
    std::vector<std::unique_ptr<PtySession>> sessions;
    std::vector<std::string> dirs;
    for (const Editor& e : editors) {
      std::string dir = fs::temp_directory_path() / ("brimo-latency-" + std::to_string(getpid()) +
                                                     "-" + std::to_string(dirs.size()));
      fs::create_directories(dir);
      prepare(e, dir, lines);
      std::vector<std::string> argv = e.argv;
      for (std::string& a : argv)
        if (size_t at = a.find("@RC"); at != std::string::npos) a.replace(at, 3, dir + "/nanorc");
      sessions.push_back(std::make_unique<PtySession>(argv, dir));
      dirs.push_back(dir);
      latency_columns.push_back(e.name);
    }
    size_t mid = 700;
    while (lines[mid].size() < 24 || lines[mid].size() > 40) ++mid;
    for (auto& s : sessions) {
      s->settle();
      s->key(times(kDown, int(mid)));
      s->key(kHome + times(kRight, int(lines[mid].size() / 2)));
    }
    // The editor that gets a key first after the quiet wait also wakes the
    // machine from idle: which one that is goes round.
    size_t first = 0;
    auto each = [&](const char* row, const std::string& key) {
      first = (first + 1) % sessions.size();
      for (size_t j = 0; j < sessions.size(); ++j) {
        size_t i = (first + j) % sessions.size();
        sessions[i]->key(key);
        if (sessions[i]->key_cpu_us >= 0) {
          key_cpu[editors[i].name][row].push_back(sessions[i]->key_cpu_us);
          key_cpu[editors[i].name]["all keys"].push_back(sessions[i]->key_cpu_us);
        }
        if (sessions[i]->latency_ms >= 0) {
          latencies[editors[i].name][row].push_back(sessions[i]->latency_ms);
          latencies[editors[i].name]["all keys"].push_back(sessions[i]->latency_ms);
        }
      }
    };
    // The cursor's row is the view's bottom row: Down scrolls, and Up
    // from the top row.
    for (int round = 0; round < 40; ++round) {
      each("character typed", "x");
      each("Backspace", kBackspace);
      for (auto& s : sessions) s->key(times(kUp, 3));
      each("Down inside the view", kDown);
      each("Down inside the view", kDown);
      each("Down inside the view", kDown);
      each("Down scrolling the view", kDown);
      for (auto& s : sessions) s->key(times(kUp, 21));
      each("Up scrolling the view", kUp);
      for (auto& s : sessions) s->key(times(kDown, 21));
      each("PgDn", kPgDn);
      each("PgUp", kPgUp);
    }
    sessions.clear();
    for (const std::string& dir : dirs) {
      std::error_code error;
      fs::remove_all(dir, error);
      if (error) state.SkipWithError(("cannot remove " + dir + ": " + error.message()).c_str());
    }
  }
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool has(const std::string& column) {
  return table.count(column) != 0;
}

// A ratio of two columns' figures, or "-" where one is missing.
void print_ratio(const char* what, double a, double b) {
  if (b > 0)
    std::printf("  %-64s %6.2f\n", what, a / b);
  else
    std::printf("  %-64s %6s\n", what, "-");
}

void print_table() {
  std::printf("\nBytes the terminal receives per key (80 x 25, TERM=xterm-256color, %d lines)\n\n",
              kLines);
  std::printf("%-52s", "key");
  for (const std::string& c : columns) std::printf(" %12s", c.c_str());
  std::printf("\n");
  for (const char* r : kKeyRows) {
    std::printf("%-52s", r);
    for (const std::string& c : columns) std::printf(" %12.0f", table[c].bytes[r]);
    std::printf("\n");
  }

  std::printf(
      "\nLatency per key, median in ms (from the key written to the last byte of what it"
      " brings; the editors side by side, key by key)\n\n%-52s",
      "key");
  for (const std::string& c : latency_columns) std::printf(" %12s", c.c_str());
  std::printf("\n");
  std::vector<std::string> latency_rows(std::begin(kLatencyRows), std::end(kLatencyRows));
  latency_rows.push_back("all keys");
  for (const std::string& r : latency_rows) {
    std::printf("%-52s", r.c_str());
    for (const std::string& c : latency_columns) std::printf(" %12.3f", median(latencies[c][r]));
    std::printf("\n");
  }
  std::printf("\nProcessor time per key, median in us (the editor's, user and system)\n\n");
  for (const std::string& r : latency_rows) {
    std::printf("%-52s", r.c_str());
    for (const std::string& c : latency_columns) std::printf(" %12.1f", median(key_cpu[c][r]));
    std::printf("\n");
  }
  std::printf("\nPeak memory (VmHWM), kB\n\n%-52s", "");
  for (const std::string& c : columns)
    if (c.find(" pty") != std::string::npos) std::printf(" %12s", c.c_str());
  std::printf("\n%-52s", "VmHWM");
  for (const std::string& c : columns)
    if (c.find(" pty") != std::string::npos) std::printf(" %12ld", table[c].peak_kb);
  std::printf("\n");

  std::printf("\nAgainst nano (pty)\n\n");
  if (latencies.count("brimo") && latencies.count("nano"))
    print_ratio("keystroke latency, median of all keys, brimo / nano (target <= 1.0)",
                median(latencies["brimo"]["all keys"]), median(latencies["nano"]["all keys"]));
  if (key_cpu.count("brimo") && key_cpu.count("nano"))
    print_ratio("processor time per key, median, brimo / nano",
                median(key_cpu["brimo"]["all keys"]), median(key_cpu["nano"]["all keys"]));
  if (latencies.count("assist") && latencies.count("nano C"))
    print_ratio("keystroke latency, median of all keys, assist / nano highlighting C",
                median(latencies["assist"]["all keys"]), median(latencies["nano C"]["all keys"]));
  if (has("brimo pty") && has("nano pty"))
    print_ratio("VmHWM, brimo / nano (target <= 1.2)", double(table["brimo pty"].peak_kb),
                double(table["nano pty"].peak_kb));
  if (has("assist pty") && has("nano C pty")) {
    Measured& a = table["assist pty"];
    Measured& n = table["nano C pty"];
    print_ratio("assist on, PgDn bytes / nano highlighting C (target <= 1.1)", a.bytes["PgDn"],
                n.bytes["PgDn"]);
    print_ratio("assist on, Down scrolling bytes / nano highlighting C (target <= 1.1)",
                a.bytes["Down scrolling the view"], n.bytes["Down scrolling the view"]);
  }
  if (has("assist pty") && has("nano pty")) {
    Measured& a = table["assist pty"];
    Measured& n = table["nano pty"];
    print_ratio("assist on, PgDn bytes / nano plain", a.bytes["PgDn"], n.bytes["PgDn"]);
    print_ratio("assist on, Down scrolling bytes / nano plain", a.bytes["Down scrolling the view"],
                n.bytes["Down scrolling the view"]);
  }
  if (has("assist pty") && has("vim C pty")) {
    Measured& a = table["assist pty"];
    Measured& v = table["vim C pty"];
    print_ratio("assist on, PgDn bytes / vim highlighting C", a.bytes["PgDn"], v.bytes["PgDn"]);
    print_ratio("assist on, Down scrolling bytes / vim highlighting C",
                a.bytes["Down scrolling the view"], v.bytes["Down scrolling the view"]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  std::vector<Editor> editors{{"brimo", {brimo_binary(), "TEST.BAS"}, true},
                              {"assist", {brimo_binary(), "TEST.BAS"}, true, true}};
  if (std::string nano = find_program("nano"); !nano.empty()) {
    editors.push_back({"nano", {nano, "--ignorercfiles", "TEST.BAS"}});
    if (fs::exists("/usr/share/nano/c.nanorc"))
      editors.push_back({"nano C", {nano, "--rcfile=@RC", "TEST.C"}, false, false, true});
  }
  if (std::string vim = find_program("vim"); !vim.empty())
    editors.push_back(
        {"vim C",
         {vim, "-u", "NONE", "-i", "NONE", "-n", "-N", "--cmd", "syntax on", "TEST.C"},
         false,
         false,
         true});
  std::vector<Editor> side_by_side;
  for (const Editor& e : editors)
    if (e.name != "vim C") side_by_side.push_back(e);
  benchmark::RegisterBenchmark("BM_LatencySideBySide",
                               [side_by_side](benchmark::State& s) { latency(s, side_by_side); })
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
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
