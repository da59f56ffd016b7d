// Whole sessions through the editor loop: the startup load, Alt-S, Alt-L,
// Alt-F with Alt-V and Alt-N, Alt-Q with changes, Alt-Z / Alt-Y across
// loads and saves, and "Working..." shown in the file box before each load
// and save of a session.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.hh"
#include "fixtures/program_fixture.hh"

namespace brimo::testing {
namespace {

class Session : public ProgramTest {
 protected:
  // Runs the program from its command tail to its end; false when the script
  // ran out before the program ended.
  bool run(std::string_view tail, std::string_view directory = {}) {
    try {
      EXPECT_EQ(run_program(*program, tail, directory), 0);
    } catch (const testing::ScriptEnd&) {
      return false;
    }
    return true;
  }
};

TEST_F(Session, EditSaveLoadAndQuitWithSave) {
  dir.write("prog.bas", "10 END\r\n");
  // clang-format off
  host.keys.type("REM ")
      .key(key::AltS).key(key::Enter)                 // saved over prog.bas
      .type("A")                                      // a change...
      .key(key::AltL).key(key::Enter)                 // ...dropped by loading the file again
      .type("B")
      .key(key::AltQ).type("y").key(key::Enter);      // asks, saves, ends
  // clang-format on
  ASSERT_TRUE(run("prog\r"));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"prog.bas"});
  EXPECT_EQ(dir.read("prog.bas"), "BREM 10 END\r\n");
  EXPECT_FALSE(text().modified);
}

TEST_F(Session, QuitWithoutChangesAsksNothing) {
  dir.write("PROG.BAS", "10 END");
  host.keys.key(key::AltQ);
  // A prompt would wait for one more key than the script holds.
  ASSERT_TRUE(run("PROG\r"));
  EXPECT_EQ(text_string(), "10 END");
}

TEST_F(Session, StartupLoadOfMissingFileKeepsEmptyText) {
  at_waits.push_back([&] {
    EXPECT_EQ(screen_text(11, 24, 32), "     ERROR \x04 File not found     ");
    host.keys.key(' ');
  });
  host.keys.key(key::AltQ);  // typed ahead: the error's key wait drops it
  EXPECT_FALSE(run("NEW\r"));
  EXPECT_TRUE(at_waits.empty());
  EXPECT_EQ(file_name(), "NEW.BAS");
  EXPECT_EQ(text().text_length(), 0);
}

TEST_F(Session, LongPathWorksInTheFilesDirectory) {
  mkdir(dir.at("Projects").c_str(), 0755);
  mkdir(dir.at("Projects/robot").c_str(), 0755);
  dir.write("Projects/robot/blink.bas", "HIGH 0\r\n");
  dir.write("BLINK.BAS", "not this one");
  const char* argv[] = {"brimo", "Projects/robot/../robot/./blink.bas", "/m"};
  const CommandLine line = make_command_line(3, argv);
  host.keys.type("' ").key(key::AltS).key(key::Enter).key(key::AltQ);
  ASSERT_TRUE(run(line.tail, line.directory));
  EXPECT_EQ(file_name(), "BLINK.BAS");
  EXPECT_TRUE(console().screen.mono_requested());
  EXPECT_EQ(dir.read("Projects/robot/blink.bas"), "' HIGH 0\r\n");
  EXPECT_EQ(dir.read("BLINK.BAS"), "not this one");
}

TEST(StartupDirectory, MissingOneEndsBeforeTheScreenIsTaken) {
  TempDir dir;
  testing::ScriptedHost host;
  host.file_services = std::make_unique<disk::PosixDosFiles>(dir.path);
  Program program(host);
  const std::string missing = dir.path + "/no/such/place/";
  EXPECT_EQ(run_program(program, "blink.bas\r", missing), 0);
  EXPECT_TRUE(host.screen.console_output.ends_with("\r\nPath not found: " + missing + "\r\n\r\n"))
      << host.screen.console_output;
  EXPECT_EQ(host.screen.full_screen_entries, 0);
}

TEST_F(Session, FindReplaceMatchByMatch) {
  dir.write("PROG.BAS", "10 GOTO 10\r\n20 GOTO 10\r\n");
  // clang-format off
  host.keys.key(key::AltF).type("GOTO").key(key::Enter).type("GOSUB").key(key::Enter)
      .key(key::AltV)                                 // the first match replaced
      .key(key::AltN).key(key::AltV)                  // the next one
      .key(key::AltN).key(key::AltV)                  // no more: nothing selected, pasted at the cursor
      .key(key::AltS).key(key::Enter)
      .key(key::AltQ);
  // clang-format on
  ASSERT_TRUE(run("PROG\r"));
  EXPECT_EQ(dir.read("PROG.BAS"), "10 GOSUB 10\r\n20 GOSUBGOSUB 10\r\n");
}

TEST_F(Session, EmptyReplacementDeletesAndLineBreakSplits) {
  dir.write("PROG.BAS", "10 A:B:C\r\n");
  // clang-format off
  host.keys.key(key::AltF).type(":").key(key::Enter).key(key::CtrlBackspace).key(key::Enter)
      .key(key::AltV)                                 // the first match deleted
      .key(key::AltF).key(key::Enter).type("-").key(key::CtrlEnter).key(key::Enter)
      .key(key::AltV)                                 // the next one replaced by "-" and a line break
      .key(key::AltS).key(key::Enter)
      .key(key::AltQ);
  // clang-format on
  ASSERT_TRUE(run("PROG\r"));
  EXPECT_EQ(dir.read("PROG.BAS"), "10 AB-\r\nC\r\n");
}

TEST_F(Session, UndoingALoadBringsBackTheTextTheNameAndTheFlag) {
  dir.write("ONE.BAS", "10 GOTO 10\r\n");
  dir.write("TWO.BAS", "20 END\r\n");
  std::vector<std::string> seen;
  auto look = [&] {
    seen.push_back(text_string() + "|" + file_name() + "|" + (text().modified ? "M" : "-") + "|" +
                   std::to_string(editor().state.cursor));
  };
  // clang-format off
  host.keys.key(key::CtrlPgDn).type("X");            // ONE.BAS changed
  at_waits.push_back([&] {
    look();
    host.keys.key(key::AltL).type("TWO").key(key::Enter);
  });
  at_waits.push_back([&] { look(); host.keys.key(key::AltZ); });
  at_waits.push_back([&] { look(); host.keys.key(key::AltY); });
  at_waits.push_back([&] { look(); host.keys.key(key::AltZ).key(key::AltZ); });
  at_waits.push_back([&] { look(); host.keys.key(key::AltZ); });  // the startup load stays
  at_waits.push_back([&] { look(); });
  // clang-format on
  EXPECT_FALSE(run("ONE\r"));
  const std::string one = std::string("10 GOTO 10\0", 11);
  const std::string two = std::string("20 END\0", 7);
  // clang-format off
  EXPECT_EQ(seen, (std::vector<std::string>{
                      one + "X|ONE.BAS|M|12",
                      two + "|TWO.BAS|-|0",
                      one + "X|ONE.BAS|M|12",  // the old text, name, flag and cursor
                      two + "|TWO.BAS|-|0",
                      one + "|ONE.BAS|-|11",   // ONE.BAS as loaded, the cursor before the X
                      one + "|ONE.BAS|-|11",   // where the history starts
                  }));
  // clang-format on
}

TEST_F(Session, UndoingBackToTheSavedTextLetsAltQQuitAtOnce) {
  dir.write("PROG.BAS", "10 END\r\n");
  // clang-format off
  host.keys.type("REM ")
      .key(key::AltS).key(key::Enter)                 // saved
      .type("X").key(key::Enter)                      // two more steps
      .key(key::AltZ).key(key::AltZ)                  // back to the saved text
      .key(key::AltQ);                                // no question: the program ends
  // clang-format on
  ASSERT_TRUE(run("PROG\r"));
  EXPECT_EQ(dir.read("PROG.BAS"), "REM 10 END\r\n");
  EXPECT_EQ(text_string(), "REM 10 END" + std::string(1, '\0'));
  EXPECT_FALSE(text().modified);
}

TEST_F(Session, RedoingAwayFromTheSavedTextMarksItModified) {
  dir.write("PROG.BAS", "10 END\r\n");
  // clang-format off
  host.keys.type("A")
      .key(key::AltZ)                                 // the file's text again
      .key(key::AltY)                                 // and the change again
      .key(key::AltQ).type("n");                      // so quitting asks
  // clang-format on
  ASSERT_TRUE(run("PROG\r"));
  EXPECT_EQ(text_string(), "A10 END" + std::string(1, '\0'));
  EXPECT_TRUE(text().modified);
  EXPECT_EQ(dir.read("PROG.BAS"), "10 END\r\n");
}

// The load and save box on 80 x 25: origin at column 24, the name on row 13,
// the hints on row 15.
constexpr int kBoxCol = 24, kFieldRow = 13, kHintRow = 15;

using FileDialog = ProgramTest;

// File services that note what the user sees each time a file is opened or
// created, before anything is read or written.
class WatchedFiles : public platform::DosFiles {
 public:
  WatchedFiles(std::unique_ptr<platform::DosFiles> inner, std::function<void()> on_open)
      : inner_(std::move(inner)), on_open_(std::move(on_open)) {}
  platform::DosResult open_read(const char* name) override {
    on_open_();
    return inner_->open_read(name);
  }
  platform::DosResult create(const char* name) override {
    on_open_();
    return inner_->create(name);
  }
  platform::DosResult read(uint16_t h, uint8_t* b, uint16_t n) override {
    return inner_->read(h, b, n);
  }
  platform::DosResult write(uint16_t h, const uint8_t* b, uint16_t n) override {
    return inner_->write(h, b, n);
  }
  platform::DosResult close(uint16_t h) override { return inner_->close(h); }
  platform::DosResult discard(uint16_t h) override { return inner_->discard(h); }
  platform::DosResult change_directory(const char* name) override {
    return inner_->change_directory(name);
  }

 private:
  std::unique_ptr<platform::DosFiles> inner_;
  std::function<void()> on_open_;
};

TEST_F(FileDialog, WorkingShowsBeforeEveryLoadAndSave) {
  std::vector<std::string> seen;
  host.file_services = std::make_unique<WatchedFiles>(std::move(host.file_services), [&] {
    seen.push_back(host.screen.shown_text(1, 2, 18) + "|" +
                   host.screen.shown_text(kFieldRow, kBoxCol, 8) + "|" +
                   host.screen.shown_text(kHintRow, kBoxCol, 32));
  });
  dir.write("PROG.BAS", "10 END\r\n");
  // The startup load, from the command line on: the editor's screen and the
  // box are shown while the file is read.
  host.keys.type("x").key(key::AltS).key(key::Enter);
  host.keys.type("y").key(key::AltL).type("prog").key(key::Enter);
  host.keys.type("z").key(key::AltQ).type("y").key(key::Enter);
  EXPECT_EQ(run_program(*program, "prog\r"), 0);
  const std::string working = "Working...                  ";
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Run Load Save Quit|PROG.BAS|" + working + "Load",
                      "Run Load Save Quit|PROG.BAS|" + working + "Save",
                      "Run Load Save Quit|PROG.BAS|" + working + "Load",
                      "Run Load Save Quit|PROG.BAS|" + working + "Save",
                  }));
  EXPECT_EQ(dir.read("PROG.BAS"), "zx10 END\r\n");
}

}  // namespace
}  // namespace brimo::testing
