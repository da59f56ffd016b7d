#pragma once
// A real terminal for tests to write into and read back: a pane of a private
// tmux server (a socket of its own, no configuration, no status line, an
// exact size) that runs cat on a FIFO with its tty raw, so that every byte
// written into the FIFO reaches tmux as it is.
//
// What tmux then shows is read back twice. capture-pane gives each cell of
// the pane's grid with its glyph, colours and attributes, but it leaves out
// the cells after the last one written since a row was last cleared whole:
// blank, in a colour it does not say. So a tmux client is attached too, on
// a pseudo-terminal whose description has been stripped of everything but
// cursor addressing, colours and clearing: tmux draws every cell there with
// plain characters, which are read back as the user would see them.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "terminal/terminal_colours.hh"

extern char** environ;

namespace brimo::terminal {

class TmuxPane {
 public:
  struct Cell {
    // The terminal's own colour, which is no RGB value.
    static constexpr uint32_t kDefault = 0xFF000000u;
    char32_t glyph = U' ';
    // 0xRRGGBB (palette indexes as xterm shows them), or kDefault; as set,
    // before reverse video.
    uint32_t fg = kDefault, bg = kDefault;
    bool bold = false, underline = false, blink = false, reverse = false;
    // Any other attribute (dim, italics, hidden, struck out, overline, the
    // line-drawing set), none of which the renderer uses with colours.
    bool other = false;
    uint32_t shown_fg() const { return reverse ? bg : fg; }
    uint32_t shown_bg() const { return reverse ? fg : bg; }
  };
  struct Screen {
    int columns = 0, rows = 0;
    std::vector<Cell> cells;
    // How many cells of each row are known, from the left.
    std::vector<int> reported;
    const Cell& at(int r, int c) const { return cells[size_t(r) * size_t(columns) + size_t(c)]; }
    Cell& at(int r, int c) { return cells[size_t(r) * size_t(columns) + size_t(c)]; }
    void assign(int c, int r) {
      columns = c;
      rows = r;
      cells.assign(size_t(c) * size_t(r), Cell{});
      reported.assign(size_t(r), c);
    }
  };
  // The pane's grid as capture-pane gives it, and what the client shows.
  struct Capture {
    Screen grid;
    Screen view;
  };

  TmuxPane() = default;
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;
  ~TmuxPane() {
    if (fifo_fd_ >= 0) close(fifo_fd_);
    if (started_) run({"kill-server"});
    if (client_pid_ > 0) {
      // The client ends with its server; one that does not is ended here.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (waitpid(client_pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill(client_pid_, SIGKILL);
          waitpid(client_pid_, nullptr, 0);
          break;
        }
        drain_client();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (client_fd_ >= 0) close(client_fd_);
    if (!dir_.empty()) {
      unlink((dir_ + "/pane").c_str());
      rmdir(dir_.c_str());
    }
  }

  // Starts the server, its pane and the client; false, with the reason in
  // error(), when tmux is missing or does not start.
  bool start(int columns, int rows) {
    std::optional<std::string> version = run({"-V"});
    if (!version) return fail("tmux is not installed (scripts/deps installs it)");
    version_ = version->substr(0, version->find('\n'));
    char dir[] = "/tmp/brimo-tmux-XXXXXX";
    if (!mkdtemp(dir)) return fail("no temporary directory");
    dir_ = dir;
    socket_ = "brimo-check-" + std::to_string(getpid()) + "-" + std::string(dir).substr(16);
    const std::string fifo = dir_ + "/pane";
    if (mkfifo(fifo.c_str(), 0600) != 0) return fail("no FIFO");
    std::string command = "stty raw -echo; exec cat " + fifo;
    // The client's terminal: xterm's description without erasing in the
    // background colour, erasing or repeating characters, moving the cursor
    // other than by addressing it, inserting or deleting characters or
    // lines, scroll regions, scrolling, tabs and the line-drawing set.
    const std::string plain =
        std::string(kClientTerm) +
        ":bce@:ech@:el@:el1@:ed@:ich@:ich1@:dch@:dch1@:il@:il1@:dl@:dl1@:csr@:indn@:rin@:ind@:ri@"
        ":rep@:cuf@:cub@:cuu@:cud@:cuf1@:cub1@:cuu1@:cud1@:hpa@:vpa@:home@:ht@:cbt@:smacs@"
        ":rmacs@:acsc@:enacs@";
    if (!run({"new-session",
              "-d",
              "-s",
              "check",
              "-x",
              std::to_string(columns),
              "-y",
              std::to_string(rows),
              command,
              ";",
              "set",
              "-g",
              "status",
              "off",
              ";",
              "set",
              "-g",
              "set-titles",
              "on",
              ";",
              "set",
              "-g",
              "set-titles-string",
              "#{pane_title}",
              ";",
              "set",
              "-s",
              "terminal-overrides",
              plain}))
      return fail("tmux did not start: " + error_);
    started_ = true;
    // cat opens the FIFO once the tty is raw; until then no reader is there.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((fifo_fd_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
      if (errno != ENXIO || std::chrono::steady_clock::now() > deadline)
        return fail("the pane never read its FIFO");
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    fcntl(fifo_fd_, F_SETFL, fcntl(fifo_fd_, F_GETFL) & ~O_NONBLOCK);
    return attach(columns, rows);
  }

  const std::string& error() const { return error_; }
  const std::string& version() const { return version_; }

  // Bytes for the terminal, as a program in the pane writes them.
  void write(const std::string& bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
      ssize_t w = ::write(fifo_fd_, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return;
      p += w;
      n -= size_t(w);
    }
  }

  // The client's terminal takes a new size, and the window with it.
  bool resize(int columns, int rows) {
    winsize size{uint16_t(rows), uint16_t(columns), 0, 0};
    if (ioctl(client_fd_, TIOCSWINSZ, &size) != 0) return fail("the client's size did not change");
    view_.assign(columns, rows);
    cursor_row_ = cursor_col_ = 0;
    wrap_pending_ = false;
    const std::string want = std::to_string(columns) + "x" + std::to_string(rows) + "\n";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      drain_client();
      std::optional<std::string> out =
          run({"display", "-p", "-t", "check", "#{pane_width}x#{pane_height}"});
      if (!out) return false;
      if (*out == want) return true;
      if (std::chrono::steady_clock::now() > deadline) return fail("the pane is " + *out);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }

  // What tmux shows once it has taken in everything written so far: a title
  // sent after it comes back (tmux reads a pane's output in order, and
  // sends the client the title after the cells before it), then the grid.
  std::optional<Capture> capture() {
    const std::string mark = "brimo-check-" + std::to_string(++marks_);
    write("\x1b]2;" + mark + "\x1b\\");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (title_ != mark) {
      if (!fault_.empty()) return failed(fault_);
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return failed("the client never showed the frame");
      pollfd p{client_fd_, POLLIN, 0};
      if (poll(&p, 1, int(left.count())) > 0) drain_client();
    }
    std::optional<std::string> out = run({"display", "-p", "-t", "check", "#{pane_title}", ";",
                                          "capture-pane", "-p", "-e", "-N", "-t", "check"});
    if (!out) return std::nullopt;
    size_t eol = out->find('\n');
    if (eol == std::string::npos || out->compare(0, eol, mark) != 0)
      return failed("the pane's title is not the client's");
    if (!fault_.empty()) return failed(fault_);
    return Capture{parse(out->substr(eol + 1)), view_};
  }

  // Waits until the client has had nothing more to show for a while (for
  // a second look where what it shows differs); whether anything came.
  bool settle() {
    bool more = false;
    for (;;) {
      pollfd p{client_fd_, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) return more;
      more = drain_client() || more;
    }
  }
  const Screen& view() const { return view_; }

 private:
  static constexpr const char* kClientTerm = "xterm-256color";

  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  std::optional<Capture> failed(std::string why) {
    error_ = std::move(why);
    return std::nullopt;
  }

  // The environment for tmux: a UTF-8 locale, and no $TMUX (the server is
  // never one that the tests run in).
  static std::vector<std::string> environment(const char* term) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string_view v(*e);
      if (v.rfind("TMUX=", 0) == 0 || v.rfind("TMUX_PANE=", 0) == 0 || v.rfind("LC_ALL=", 0) == 0 ||
          (term && v.rfind("TERM=", 0) == 0))
        continue;
      env.emplace_back(v);
    }
    env.emplace_back("LC_ALL=C.UTF-8");
    if (term) env.emplace_back(std::string("TERM=") + term);
    return env;
  }
  std::vector<std::string> words(const std::vector<std::string>& args) const {
    std::vector<std::string> w{"tmux"};
    if (args.size() != 1 || args[0] != "-V") {
      for (const char* s : {"-L", socket_.c_str(), "-f", "/dev/null"}) w.push_back(s);
    }
    w.insert(w.end(), args.begin(), args.end());
    return w;
  }
  static std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  }

  // The client, attached on a pseudo-terminal of the pane's size.
  bool attach(int columns, int rows) {
    std::vector<std::string> argv_strings = words({"attach", "-t", "check"});
    std::vector<std::string> env_strings = environment(kClientTerm);
    std::vector<char*> argv = pointers(argv_strings), envp = pointers(env_strings);
    winsize size{uint16_t(rows), uint16_t(columns), 0, 0};
    view_.assign(columns, rows);
    pid_t pid = forkpty(&client_fd_, nullptr, nullptr, &size);
    if (pid < 0) return fail("no pseudo-terminal for the client");
    if (pid == 0) {
      execvpe(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    client_pid_ = pid;
    fcntl(client_fd_, F_SETFL, fcntl(client_fd_, F_GETFL) | O_NONBLOCK);
    fcntl(client_fd_, F_SETFD, FD_CLOEXEC);
    return true;
  }

  // Reads what the client has sent so far; whether anything came.
  bool drain_client() {
    bool any = false;
    char buf[65536];
    for (;;) {
      ssize_t n = read(client_fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return any;
      any = true;
      take(std::string_view(buf, size_t(n)));
    }
  }

  // The client's terminal: plain characters with autowrap, CR, LF and BS,
  // cursor addressing, SGR, clearing, titles. Modes and queries are passed
  // over; anything else that would change the screen is a fault.
  void take(std::string_view bytes) {
    in_ += bytes;
    size_t i = 0;
    while (i < in_.size()) {
      size_t used = step(i);
      if (used == 0) break;
      i += used;
    }
    in_.erase(0, i);
  }
  size_t step(size_t i) {
    const std::string& s = in_;
    const uint8_t b = uint8_t(s[i]);
    if (b == 0x1B) {
      if (i + 1 >= s.size()) return 0;
      const char k = s[i + 1];
      if (k == '[') {
        size_t end = i + 2;
        while (end < s.size() && (uint8_t(s[end]) < 0x40 || uint8_t(s[end]) > 0x7E)) ++end;
        if (end >= s.size()) return 0;
        csi(s.substr(i + 2, end - i - 2), s[end]);
        return end - i + 1;
      }
      if (k == ']' || k == 'P' || k == '_' || k == '^') {
        for (size_t end = i + 2; end < s.size(); ++end) {
          if (s[end] == '\a' || (s[end] == '\\' && s[end - 1] == '\x1b')) {
            size_t body_end = s[end] == '\a' ? end : end - 1;
            if (k == ']') osc(s.substr(i + 2, body_end - i - 2));
            return end - i + 1;
          }
        }
        return 0;
      }
      if (k == '(' || k == ')') {
        if (i + 2 >= s.size()) return 0;
        if (s[i + 2] == '0') fault("the line-drawing set");
        return 3;
      }
      if (k == '=' || k == '>') return 2;
      fault(std::string("ESC ") + k);
      return 2;
    }
    if (b < 0x20 || b == 0x7F) {
      control(b);
      return 1;
    }
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (i + size_t(extra) >= s.size()) return 0;
    char32_t cp = extra ? (b & (0x3F >> extra)) : b;
    for (int k = 1; k <= extra; ++k) cp = cp << 6 | (uint8_t(s[i + size_t(k)]) & 0x3F);
    print(cp);
    return size_t(extra) + 1;
  }
  void fault(const std::string& what) {
    if (fault_.empty()) fault_ = "the client's terminal got " + what;
  }
  void line_feed() {
    wrap_pending_ = false;
    if (cursor_row_ < view_.rows - 1) {
      ++cursor_row_;
      return;
    }
    view_.cells.erase(view_.cells.begin(), view_.cells.begin() + view_.columns);
    view_.cells.resize(size_t(view_.columns) * size_t(view_.rows), blank());
  }
  Cell blank() const {
    Cell c;
    c.bg = pen_.bg;
    return c;
  }
  void print(char32_t cp) {
    if (wrap_pending_) {
      cursor_col_ = 0;
      line_feed();
    }
    Cell c = pen_;
    c.glyph = cp;
    view_.at(cursor_row_, cursor_col_) = c;
    if (cursor_col_ == view_.columns - 1)
      wrap_pending_ = true;
    else
      ++cursor_col_;
  }
  void control(uint8_t b) {
    switch (b) {
      case '\r':
        cursor_col_ = 0;
        wrap_pending_ = false;
        break;
      case '\n':
        line_feed();
        break;
      case '\b':
        if (cursor_col_ > 0) --cursor_col_;
        wrap_pending_ = false;
        break;
      case '\a':
      case 0x0E:
      case 0x0F:
        break;
      default:
        fault("control byte " + std::to_string(b));
    }
  }
  void csi(const std::string& params, char final) {
    if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '<' ||
                            params[0] == '=' || params.back() == ' ')) {
      return;  // modes, queries, the cursor's style
    }
    auto number = [&](size_t index, int fallback) {
      size_t at = 0;
      for (size_t k = 0; k < index; ++k) {
        at = params.find(';', at);
        if (at == std::string::npos) return fallback;
        ++at;
      }
      int v = std::atoi(params.c_str() + at);
      return v > 0 ? v : fallback;
    };
    auto erase = [&](int row, int from, int to) {
      for (int c = from; c < to; ++c) view_.at(row, c) = blank();
    };
    switch (final) {
      case 'm':
        sgr(pen_, params);
        break;
      case 'H':
      case 'f':
        cursor_row_ = std::min(number(0, 1), view_.rows) - 1;
        cursor_col_ = std::min(number(1, 1), view_.columns) - 1;
        wrap_pending_ = false;
        break;
      case 'J': {
        const int mode = std::atoi(params.c_str());
        for (int r = 0; r < view_.rows; ++r) {
          if ((mode == 0 && r > cursor_row_) || (mode == 1 && r < cursor_row_) || mode == 2)
            erase(r, 0, view_.columns);
        }
        if (mode == 0) erase(cursor_row_, cursor_col_, view_.columns);
        if (mode == 1) erase(cursor_row_, 0, cursor_col_ + 1);
        break;
      }
      case 'K': {
        const int mode = std::atoi(params.c_str());
        erase(cursor_row_, mode == 0 ? cursor_col_ : 0,
              mode == 1 ? cursor_col_ + 1 : view_.columns);
        break;
      }
      case 't':
      case 'c':
        break;
      default:
        fault("CSI " + params + final);
    }
  }
  void osc(const std::string& body) {
    if (body.rfind("0;", 0) == 0 || body.rfind("2;", 0) == 0) title_ = body.substr(2);
  }

  // Runs tmux on the private server with the arguments; its output, or
  // nothing when it failed.
  std::optional<std::string> run(const std::vector<std::string>& args) {
    std::vector<std::string> argv_strings = words(args);
    std::vector<std::string> env_strings = environment(nullptr);
    std::vector<char*> argv = pointers(argv_strings), envp = pointers(env_strings);
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    if (pipe2(err, O_CLOEXEC) != 0) {
      close(out[0]);
      close(out[1]);
      return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    std::string text, errors;
    if (spawned == 0) {
      // The error output is small: read after the output, it cannot block.
      for (int fd : {out[0], err[0]}) {
        char buf[65536];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
          if (n > 0) (fd == out[0] ? text : errors).append(buf, size_t(n));
      }
    }
    close(out[0]);
    close(err[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      error_ = errors;
      return std::nullopt;
    }
    return text;
  }

  // capture-pane's lines: text with the SGR sequences that change the look
  // from one cell to the next (across lines too).
  Screen parse(const std::string& text) const {
    Screen s;
    s.assign(view_.columns, view_.rows);
    Cell pen;
    bool line_drawing = false;
    int row = 0, col = 0;
    size_t i = 0;
    while (i < text.size() && row < s.rows) {
      unsigned char b = uint8_t(text[i]);
      if (b == '\n') {
        s.reported[size_t(row)] = std::min(col, s.columns);
        ++row;
        col = 0;
        ++i;
        continue;
      }
      if (b == 0x1B) {
        if (i + 1 < text.size() && text[i + 1] == '[') {
          size_t end = i + 2;
          while (end < text.size() && (uint8_t(text[end]) < 0x40 || uint8_t(text[end]) > 0x7E))
            ++end;
          if (end < text.size() && text[end] == 'm') sgr(pen, text.substr(i + 2, end - i - 2));
          i = end + 1;
        } else if (i + 2 < text.size() && text[i + 1] == '(') {
          line_drawing = text[i + 2] == '0';
          i += 3;
        } else {
          i += 2;
        }
        continue;
      }
      char32_t cp = b;
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      if (extra) cp = b & (0x3F >> extra);
      for (int k = 1; k <= extra && i + size_t(k) < text.size(); ++k)
        cp = cp << 6 | (uint8_t(text[i + size_t(k)]) & 0x3F);
      i += size_t(extra) + 1;
      if (col < s.columns) {
        Cell c = pen;
        c.glyph = cp;
        c.other = c.other || line_drawing;
        s.at(row, col) = c;
      }
      ++col;
    }
    return s;
  }

  static void sgr(Cell& pen, const std::string& params) {
    std::vector<std::vector<int>> p;
    size_t at = 0;
    for (;;) {
      size_t semi = params.find(';', at);
      std::string part = params.substr(at, semi == std::string::npos ? semi : semi - at);
      std::vector<int> sub;
      size_t s = 0;
      for (;;) {
        size_t colon = part.find(':', s);
        sub.push_back(
            std::atoi(part.substr(s, colon == std::string::npos ? colon : colon - s).c_str()));
        if (colon == std::string::npos) break;
        s = colon + 1;
      }
      p.push_back(sub);
      if (semi == std::string::npos) break;
      at = semi + 1;
    }
    for (size_t k = 0; k < p.size(); ++k) {
      int v = p[k][0];
      // An extended colour: 38;5;n and 38;2;r;g;b, or with colons.
      auto extended = [&](uint32_t& colour) {
        std::vector<int> args;
        if (p[k].size() > 1) {
          args.assign(p[k].begin() + 1, p[k].end());
        } else {
          size_t want = k + 1 < p.size() && p[k + 1][0] == 2 ? 4 : 2;
          for (size_t j = 0; j < want && k + 1 < p.size(); ++j) args.push_back(p[++k][0]);
        }
        if (args.size() >= 2 && args[0] == 5) colour = xterm256_rgb(uint8_t(args[1]));
        if (args.size() >= 4 && args[0] == 2) {
          size_t o = args.size() - 3;
          colour = uint32_t(args[o]) << 16 | uint32_t(args[o + 1]) << 8 | uint32_t(args[o + 2]);
        }
      };
      if (v == 0) {
        pen = Cell{};
      } else if (v == 1) {
        pen.bold = true;
      } else if (v == 4) {
        pen.underline = p[k].size() < 2 || p[k][1] != 0;
      } else if (v == 5) {
        pen.blink = true;
      } else if (v == 7) {
        pen.reverse = true;
      } else if (v == 2 || v == 3 || v == 8 || v == 9 || v == 53) {
        pen.other = true;
      } else if (v == 22) {
        pen.bold = false;
      } else if (v == 24) {
        pen.underline = false;
      } else if (v == 25) {
        pen.blink = false;
      } else if (v == 27) {
        pen.reverse = false;
      } else if (v >= 30 && v <= 37) {
        pen.fg = xterm256_rgb(uint8_t(v - 30));
      } else if (v >= 90 && v <= 97) {
        pen.fg = xterm256_rgb(uint8_t(v - 90 + 8));
      } else if (v >= 40 && v <= 47) {
        pen.bg = xterm256_rgb(uint8_t(v - 40));
      } else if (v >= 100 && v <= 107) {
        pen.bg = xterm256_rgb(uint8_t(v - 100 + 8));
      } else if (v == 39) {
        pen.fg = Cell::kDefault;
      } else if (v == 49) {
        pen.bg = Cell::kDefault;
      } else if (v == 38) {
        extended(pen.fg);
      } else if (v == 48) {
        extended(pen.bg);
      }
    }
  }

  std::string dir_, socket_, error_, version_;
  int fifo_fd_ = -1;
  bool started_ = false;
  int marks_ = 0;
  // The client and the screen of its terminal.
  int client_fd_ = -1;
  pid_t client_pid_ = -1;
  std::string in_;
  Screen view_;
  Cell pen_;
  int cursor_row_ = 0, cursor_col_ = 0;
  bool wrap_pending_ = false;
  std::string title_, fault_;
};

}  // namespace brimo::terminal
