// The terminal's keyboard side: keys arrive through the decoder, waits block
// until input or a signal, a closed terminal or an ending signal ends the
// program, and the locale decides the code page.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "console/key_code.hh"
#include "terminal/signals.hh"
#include "terminal/terminal.hh"
#include "terminal/terminal_signals.hh"

namespace brimo::terminal {
namespace {

struct PipeTerminal {
  int fds[2] = {-1, -1};
  std::unique_ptr<Terminal> terminal;
  PipeTerminal() {
    if (pipe(fds) != 0) return;
    TerminalConfig config;
    config.in_fd = fds[0];
    config.out_fd = fds[1];
    config.term = "xterm-256color";
    terminal = std::make_unique<Terminal>(config);
  }
  ~PipeTerminal() {
    terminal.reset();
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
  void send(const char* bytes) { (void)!::write(fds[1], bytes, strlen(bytes)); }
  KeyCode next() {
    while (!terminal->key_waiting()) terminal->wait_for_key();
    platform::RawKey raw = terminal->read_key();
    bool shift = raw.ch == 0 || raw.ch == 8 ? terminal->shift_held() : false;
    return make_key_code(raw.ch, raw.scan, shift);
  }
};

// A pseudo-terminal of 80 x 25 in a UTF-8 locale with a reader on its far
// side that keeps everything the terminal is sent.
struct PtyTerminal {
  int master = -1, slave = -1;
  bool open() {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return false;
    far_side = std::thread([this] {
      char buf[4096];
      for (;;) {
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return;
        std::lock_guard lock(mutex);
        seen.append(buf, size_t(n));
      }
    });
    return true;
  }
  std::string seen_so_far() {
    std::lock_guard lock(mutex);
    return seen;
  }
  // Ends the terminal's side; everything it was sent.
  std::string close_and_read() {
    if (slave >= 0) close(slave);
    slave = -1;
    if (far_side.joinable()) far_side.join();
    return seen;
  }
  ~PtyTerminal() {
    close_and_read();
    if (master >= 0) close(master);
    std::setlocale(LC_CTYPE, "C");
  }
  std::mutex mutex;
  std::string seen;
  std::thread far_side;
};

TEST(TerminalKeyboard, KeysAndTheirShiftState) {
  PipeTerminal t;
  EXPECT_FALSE(t.terminal->key_waiting());
  t.send("\x1b[1;2Hz\x7f");
  EXPECT_EQ(t.next(), key::shifted(key::Home));
  EXPECT_EQ(t.next(), 'z');
  EXPECT_EQ(t.next(), key::Backspace);
  EXPECT_FALSE(t.terminal->key_waiting());
}

TEST(TerminalKeyboard, LoneEscArrivesAfterItsWait) {
  PipeTerminal t;
  t.send("\x1b");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(t.next(), key::Esc);
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(KeyDecoder::kEscapeWaitMs - 5));
}

TEST(TerminalKeyboard, WaitBlocksUntilAKeyComes) {
  PipeTerminal t;
  std::thread typist([&t] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    t.send("\x1b[6;5~");
  });
  EXPECT_EQ(t.next(), key::CtrlPgDn);
  typist.join();
}

TEST(TerminalKeyboard, ClosedTerminalEndsLikeAHangup) {
  PipeTerminal t;
  close(t.fds[1]);
  t.fds[1] = -1;
  try {
    t.terminal->wait_for_key();
    FAIL() << "the wait returned";
  } catch (const platform::SignalExit& end) {
    EXPECT_EQ(end.signal, SIGHUP);
  }
}

TEST(TerminalKeyboardDeathTest, EndingSignalIsThrownFromTheNextWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Every signal whose default action ends the program.
  const int signals[] = {SIGHUP,  SIGTERM, SIGINT,    SIGQUIT,   SIGUSR1,  SIGUSR2,
                         SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF,   SIGXCPU,  SIGTRAP,
                         SIGSYS,  SIGIO,   SIGPWR,    SIGSTKFLT, SIGRTMIN, SIGRTMAX};
  for (int sig : signals) {
    EXPECT_EXIT(
        {
          signal(sig, SIG_DFL);
          install_signal_handlers();
          alarm(5);  // a wait that nothing ends fails the test instead of hanging it
          PipeTerminal t;
          // The handler only records; nothing happens until the program looks.
          raise(sig);
          try {
            t.terminal->wait_for_key();
          } catch (const platform::SignalExit& end) {
            try {
              check_pending_signal();
            } catch (const platform::SignalExit& again) {
              _exit(end.signal == sig && again.signal == sig ? 0 : 1);
            }
          }
          _exit(2);
        },
        ::testing::ExitedWithCode(0), "")
        << strsignal(sig);
  }
}

TEST(TerminalKeyboardDeathTest, ASignalIgnoredAtTheStartStaysIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);  // as nohup starts a program
        install_signal_handlers();
        raise(SIGHUP);
        try {
          check_pending_signal();
        } catch (const platform::SignalExit&) {
          _exit(1);
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TerminalKeyboardDeathTest, WritePastTheFileSizeLimitFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_signal_handlers();
        char name[] = "/tmp/brimo-fsize-XXXXXX";
        int fd = mkstemp(name);
        unlink(name);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &limit);
        char block[200] = {};
        ssize_t first = ::write(fd, block, sizeof block);
        ssize_t second = ::write(fd, block, sizeof block);
        // The process lives on: the write stops at the limit, then fails.
        _exit(first == 100 && second < 0 && errno == EFBIG ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TerminalKeyboardDeathTest, SignalWakesABlockedWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(5);  // a wait that nothing ends fails the test instead of hanging it
        install_signal_handlers();
        PipeTerminal t;
        std::thread killer([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          kill(getpid(), SIGHUP);
        });
        try {
          t.terminal->wait_for_key();
        } catch (const platform::SignalExit& end) {
          killer.join();
          _exit(end.signal == SIGHUP ? 0 : 1);
        }
        _exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TerminalKeyboardDeathTest, UnterminatedStringDoesNotStallTheKeyboard) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(5);  // a stalled keyboard fails the test instead of hanging it
        PipeTerminal t;
        // More of an unfinished terminal string than the decoder holds, then
        // a key: the key still arrives.
        std::string junk = "\x1b]" + std::string(600, 'a');
        t.send(junk.c_str());
        std::thread typist([&t] {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          t.send("\x07z");
        });
        for (int i = 0; i < 2000; ++i) {
          if (t.next() == 'z') {
            typist.join();
            _exit(0);
          }
        }
        _exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A terminal that answers nothing: the first frame goes out without waiting
// for an answer, and a key typed before the start is the first key.
TEST(TerminalKeyboard, FirstFrameAtOnceAndNoKeyTypedAtTheStartLost) {
  PtyTerminal pty;
  ASSERT_TRUE(pty.open());
  (void)!::write(pty.master, "x", 1);
  {
    TerminalConfig config;
    config.in_fd = config.out_fd = pty.slave;
    config.term = "xterm-256color";
    Terminal terminal(config);
    terminal.enter_full_screen();
    ASSERT_TRUE(terminal.full_screen());
    terminal.cells()[0] = platform::Cell{'A', 0x1E};
    terminal.refresh();
    while (!terminal.key_waiting()) terminal.wait_for_key();
    EXPECT_EQ(terminal.read_key().ch, 'x');
    EXPECT_FALSE(terminal.key_waiting());
    terminal.leave_full_screen();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string seen = pty.close_and_read();
  // The frame went out, and nothing was asked of the terminal or set in it
  // but its modes: no default colours.
  EXPECT_NE(seen.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(seen.find('A'), std::string::npos);
  EXPECT_EQ(seen.find("\x1b]1"), std::string::npos);
  EXPECT_EQ(seen.find("\x1b[c"), std::string::npos);
  EXPECT_EQ(seen.find("$p"), std::string::npos);
}

TEST(TerminalCharset, CodePageFromTheLocale) {
  struct Case {
    const char* codeset;
    bool utf8;
    InputCharset input;
    uint16_t page;
  } cases[] = {
      {"UTF-8", true, InputCharset::Utf8, 437},
      {"IBM850", false, InputCharset::CodePage, 850},
      {"CP852", false, InputCharset::CodePage, 852},
      {"IBM-865", false, InputCharset::CodePage, 865},
      {"ibm437", false, InputCharset::CodePage, 437},
      {"CP1252", false, InputCharset::Ascii, 437},
      {"ISO-8859-1", false, InputCharset::Latin1, 437},
      {"ANSI_X3.4-1968", false, InputCharset::Ascii, 437},
  };
  for (const Case& c : cases) {
    TerminalCharset cs = terminal_charset(c.codeset);
    EXPECT_EQ(cs.utf8, c.utf8) << c.codeset;
    EXPECT_EQ(cs.input, c.input) << c.codeset;
    EXPECT_EQ(cs.code_page, c.page) << c.codeset;
  }
}

TEST(TerminalDisplay, ConsoleOutputShowsEveryByteAsAGlyph) {
  PipeTerminal t;
  // A line goes out when it is complete.
  for (uint8_t b : {uint8_t('A'), uint8_t(0x07), uint8_t(0x1B), uint8_t('\r'), uint8_t('\n'),
                    uint8_t(0xC4), uint8_t('\n')})
    t.terminal->console_write(b);
  char buf[32] = {};
  ssize_t n = read(t.fds[0], buf, sizeof buf);
  EXPECT_EQ(std::string(buf, size_t(n)), "A\u2022\u2190\r\n\u2500\n");
}

// Work that waits for no key (a file read) shows what is on the cells first,
// or, where it may be quick, once it has taken a while.
TEST(TerminalDisplay, UpdateShowsTheCellsWithoutAKeyWait) {
  PtyTerminal pty;
  ASSERT_TRUE(pty.open());
  auto seen_now = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return pty.seen_so_far();
  };
  {
    TerminalConfig config;
    config.in_fd = config.out_fd = pty.slave;
    config.term = "xterm-256color";
    config.busy_shows = std::chrono::milliseconds(300);
    Terminal terminal(config);
    terminal.enter_full_screen();
    ASSERT_TRUE(terminal.full_screen());
    const std::string text = "Working...";
    for (size_t i = 0; i < text.size(); ++i)
      terminal.cells()[5 * 80 + 10 + i] = platform::Cell{uint8_t(text[i]), 0x70};
    EXPECT_EQ(seen_now().find(text), std::string::npos);
    terminal.update();
    EXPECT_NE(seen_now().find(text), std::string::npos);

    // Around work that may or may not take a while: quick work shows
    // nothing, slow work shows the cells while it lasts.
    auto put = [&](int row, const std::string& s) {
      for (size_t i = 0; i < s.size(); ++i)
        terminal.cells()[row * 80 + 10 + i] = platform::Cell{uint8_t(s[i]), 0x70};
    };
    put(6, "Quickly");
    terminal.busy_begin();
    terminal.busy_end();
    EXPECT_EQ(seen_now().find("Quickly"), std::string::npos);
    put(7, "Slowly");
    terminal.busy_begin();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_NE(seen_now().find("Slowly"), std::string::npos);
    terminal.busy_end();
    terminal.leave_full_screen();
  }
  pty.close_and_read();
}

TEST(TerminalDisplay, NotATerminalIsAProblem) {
  PipeTerminal t;
  EXPECT_NE(t.terminal->full_screen_problem().find("needs a terminal"), std::string::npos);
  // The grid exists anyway, at the standard size.
  EXPECT_EQ(t.terminal->columns(), 80);
  EXPECT_EQ(t.terminal->last_row(), 24);
}

}  // namespace
}  // namespace brimo::terminal
