// Ended by a signal, or by a crash, with unsaved changes: the screen is given
// back and the text is kept in an emergency copy beside the current file, or
// in the first fallback directory that takes it, never over another file.
#include "app/emergency_copy.hh"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "app/program.hh"
#include "disk/posix_dos_files.hh"
#include "fixtures/program_fixture.hh"
#include "terminal/terminal_signals.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

// The scripted host with fallback directories of the test's own.
struct FallbackHost : testing::ScriptedHost {
  std::vector<std::string> emergency_directories() override { return fallbacks; }
  std::vector<std::string> fallbacks;
};

std::string real(const std::string& path) {
  char out[PATH_MAX];
  return ::realpath(path.c_str(), out) ? out : path;
}

struct SignalFixture : ::testing::Test {
  SignalFixture() {
    host.file_services = std::make_unique<disk::PosixDosFiles>(dir.path);
    host.fallbacks = {work.path, home.path};
    // When the typed keys are done, the terminal hangs up.
    host.keys.on_wait = [this] {
      if (host.keys.pending() == 0) throw platform::SignalExit{1};
    };
  }
  // What the console showed after the program ended.
  bool said(const std::string& line) {
    return host.screen.console_output.find(line + "\r\n") != std::string::npos;
  }
  testing::TempDir dir, work, home;
  FallbackHost host;
  Program program{host};
};

TEST_F(SignalFixture, ModifiedTextIsWrittenInFileFormBesideTheFile) {
  dir.write("PROG.BAS", "OLD\r\n");
  host.keys.key(key::CtrlPgDn).type("HIGH 1").key(key::Enter).type("END");
  EXPECT_EQ(run_program(program, "prog\r"), 0);
  EXPECT_EQ(dir.read("PROG.BAS.SAV"), "OLD\r\nHIGH 1\r\nEND");
  EXPECT_EQ(dir.read("PROG.BAS"), "OLD\r\n");  // the file itself is not touched
  EXPECT_EQ(host.screen.cursor_start, 6);      // restore_video ran
  EXPECT_EQ(host.screen.full_screen_exits, 1);
  EXPECT_TRUE(said("brimo: the unsaved text was written to " + real(dir.path) + "/PROG.BAS.SAV"))
      << host.screen.console_output;
  struct stat st {};
  ASSERT_EQ(stat(dir.at("PROG.BAS.SAV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // for its owner's eyes only
}

TEST_F(SignalFixture, AnExistingFileOrLinkIsNeverWrittenOver) {
  // Older copies, and a link planted under the next name that points at a
  // file elsewhere: the copy takes the first free number.
  dir.write("P.BAS", "");
  dir.write("P.BAS.SAV", "first copy");
  dir.write("P.BAS.SAV.1", "second copy");
  work.write("victim", "not to be touched");
  std::filesystem::create_symlink(work.at("victim"), dir.at("P.BAS.SAV.2"));
  std::filesystem::create_symlink(work.at("nothing"), dir.at("P.BAS.SAV.3"));
  host.keys.type("third");
  run_program(program, "p\r");
  EXPECT_EQ(dir.read("P.BAS.SAV"), "first copy");
  EXPECT_EQ(dir.read("P.BAS.SAV.1"), "second copy");
  EXPECT_EQ(work.read("victim"), "not to be touched");
  EXPECT_FALSE(work.exists("nothing"));
  EXPECT_EQ(dir.read("P.BAS.SAV.4"), "third");
  EXPECT_TRUE(said("brimo: the unsaved text was written to " + real(dir.path) + "/P.BAS.SAV.4"));
}

TEST_F(SignalFixture, WithoutAFileNameTheCopyGoesToTheFirstFallback) {
  host.keys.type("x");
  run_program(program, "\r");
  EXPECT_EQ(work.read("BRIMO.SAV"), "x");
  EXPECT_FALSE(dir.exists("BRIMO.SAV"));
}

TEST_F(SignalFixture, APlaceThatIsGoneIsPassedOver) {
  // The name a failed save left behind leads nowhere (its directory does not
  // exist); the first fallback has gone too by the time the copy is written.
  // (The error's key prompt discards what is typed ahead; the hang-up comes there.)
  host.fallbacks = {work.path + "/gone", home.path};
  mkdir(work.at("gone").c_str(), 0755);
  host.keys.type("x").key(key::AltS).type("nodir\\prog").key(key::Enter);
  host.keys.on_wait = [this] {
    if (host.keys.pending() == 0) {
      rmdir(work.at("gone").c_str());
      throw platform::SignalExit{1};
    }
  };
  run_program(program, "\r");
  EXPECT_EQ(home.read("PROG.BAS.SAV"), "x");
  EXPECT_TRUE(said("brimo: the unsaved text was written to " + real(home.path) + "/PROG.BAS.SAV"));
}

TEST_F(SignalFixture, WhenNoPlaceTakesTheTextTheMessageSaysWhereItTried) {
  dir.write("PROG.BAS", "");
  work.write("a file", "");
  host.fallbacks = {work.at("a file")};
  host.keys.type("x");
  host.keys.on_wait = [this] {
    if (host.keys.pending() == 0) {
      std::filesystem::remove_all(dir.path);
      throw platform::SignalExit{1};
    }
  };
  run_program(program, "prog\r");
  EXPECT_TRUE(said("brimo: the unsaved text could not be saved anywhere; tried " + real(dir.path) +
                   "/PROG.BAS.SAV (no such directory), " + real(work.at("a file")) +
                   "/PROG.BAS.SAV (no such directory)"))
      << host.screen.console_output;
}

TEST_F(SignalFixture, ANameBeyondAsciiIsTheSameNameOnTheDisk) {
  dir.write("äpfel.bas", "");
  host.keys.type("x");
  run_program(program, "\x84pfel.bas\r");  // äpfel.bas, as the command line holds it
  EXPECT_EQ(dir.read("ÄPFEL.BAS.SAV"), "x");
  // The console shows code page 437: Ä is 0x8E.
  EXPECT_TRUE(
      said("brimo: the unsaved text was written to " + real(dir.path) + "/\x8EPFEL.BAS.SAV"))
      << host.screen.console_output;
}

TEST_F(SignalFixture, AnUnchangedTextLeavesNoFile) {
  dir.write("PROG.BAS", "OLD\r\n");
  host.keys.key(key::Down);
  run_program(program, "prog\r");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"PROG.BAS"});
  EXPECT_TRUE(work.names().empty());
  EXPECT_EQ(host.screen.full_screen_exits, 1);
}

TEST_F(SignalFixture, AFullTextIsKeptWhole) {
  // 65,535 characters with separators: bigger than a save could take.
  TextBuffer& text = program.editor.text;
  for (uint16_t p = 0; p < kMaxText; ++p) text.insert_char(p, p % 10 == 9 ? kSeparator : 'a');
  program.emergency.set_fallbacks({work.path});
  program.emergency.prepare(program.files, host.files());
  std::string said = write_emergency_copy(program.emergency, text);
  EXPECT_EQ(said, "brimo: the unsaved text was written to " + real(work.path) + "/BRIMO.SAV");
  EXPECT_EQ(work.read("BRIMO.SAV").size(), size_t(kMaxText) + kMaxText / 10);
  EXPECT_EQ(text.text_length(), kMaxText);
}

// A crash writes the copy from the signal handler, then the signal takes its
// course; the line goes to standard error (no terminal was taken over here).
TEST_F(SignalFixture, ACrashWritesTheCopyFromItsHandler) {
  dir.write("PROG.BAS", "");
  const std::string err_file = work.at("stderr");
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    std::filesystem::remove(dir.at("PROG.BAS.SAV"));
    pid_t pid = fork();
    if (pid == 0) {
      int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      std::strcpy(reinterpret_cast<char*>(program.files.file_name.data()), "PROG.BAS");
      program.emergency.prepare(program.files, host.files());
      TextBuffer& text = program.editor.text;
      for (char c : std::string("HIGH 1")) text.insert_char(text.text_length(), uint8_t(c));
      text.insert_char(text.text_length(), kSeparator);
      text.insert_char(3, 'X');  // the gap now lies inside the text
      keep_text_on_crash(&program.emergency, &text);
      terminal::install_signal_handlers();
      if (sig == SIGSEGV) {
        // A real fault, not a sent signal: a write to a page without access.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
      }
      raise(sig);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(dir.read("PROG.BAS.SAV"), "HIGXH 1\r\n") << sig;
    const std::string line = work.read("stderr");
    EXPECT_EQ(line.substr(0, 15), "brimo crashed (") << line;
    EXPECT_NE(
        line.find("); the unsaved text was written to " + real(dir.path) + "/PROG.BAS.SAV\r\n"),
        std::string::npos)
        << line;
  }
}

}  // namespace
}  // namespace brimo
