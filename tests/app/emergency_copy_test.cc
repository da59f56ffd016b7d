// Ended by a signal with unsaved changes: the screen is given back and the text
// is kept in an emergency file beside the current file.
#include "app/emergency_copy.hh"

#include <gtest/gtest.h>

#include "app/program.hh"
#include "disk/posix_dos_files.hh"
#include "fixtures/program_fixture.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

struct SignalFixture : ::testing::Test {
  SignalFixture() {
    host.file_services = std::make_unique<disk::PosixDosFiles>(dir.path);
    // When the typed keys are done, the terminal hangs up.
    host.keys.on_wait = [this] {
      if (host.keys.pending() == 0) throw platform::SignalExit{1};
    };
  }
  testing::TempDir dir;
  testing::ScriptedHost host;
  Program program{host};
};

TEST_F(SignalFixture, ModifiedTextIsWrittenInFileFormAndTheScreenGivenBack) {
  dir.write("PROG.BAS", "OLD\r\n");
  host.keys.key(key::CtrlPgDn).type("HIGH 1").key(key::Enter).type("END");
  EXPECT_EQ(run_program(program, "prog\r"), 0);
  EXPECT_EQ(dir.read("PROG.BAS.SAV"), "OLD\r\nHIGH 1\r\nEND");
  EXPECT_EQ(dir.read("PROG.BAS"), "OLD\r\n");  // the file itself is not touched
  EXPECT_EQ(host.screen.cursor_start, 6);      // restore_video ran
  EXPECT_EQ(host.screen.full_screen_exits, 1);
  EXPECT_NE(
      host.screen.console_output.find("brimo: the unsaved text was written to PROG.BAS.SAV\r\n"),
      std::string::npos);
}

TEST_F(SignalFixture, WithoutAFileNameTheCopyGoesToTheWorkingDirectory) {
  host.keys.type("x");
  run_program(program, "\r");
  EXPECT_EQ(dir.read("BRIMO.SAV"), "x");
}

TEST_F(SignalFixture, ANameThatCannotBeWrittenFallsBackToTheWorkingDirectory) {
  // The name a failed save left behind: its directory does not exist. (The
  // error's key prompt discards what is typed ahead; the hang-up comes there.)
  host.keys.type("x").key(key::AltS).type("nodir\\prog").key(key::Enter);
  run_program(program, "\r");
  EXPECT_FALSE(dir.exists("NODIR"));
  EXPECT_EQ(dir.read("BRIMO.SAV"), "x");
  EXPECT_NE(host.screen.console_output.find(
                "brimo: NODIR\\PROG.BAS.SAV could not be written (DOS error 3); the unsaved "
                "text was written to BRIMO.SAV\r\n"),
            std::string::npos);
}

TEST_F(SignalFixture, AnUnchangedTextLeavesNoFile) {
  dir.write("PROG.BAS", "OLD\r\n");
  host.keys.key(key::Down);
  run_program(program, "prog\r");
  EXPECT_FALSE(dir.exists("PROG.BAS.SAV"));
  EXPECT_EQ(host.screen.full_screen_exits, 1);
}

TEST_F(SignalFixture, AFullTextIsKeptWhole) {
  // 65,535 characters with separators: bigger than a save could take.
  TextBuffer& text = program.editor.text;
  for (uint16_t p = 0; p < kMaxText; ++p) text.insert_char(p, p % 10 == 9 ? kSeparator : 'a');
  std::string said = write_emergency_copy(text, program.files, host.files());
  EXPECT_EQ(said, "brimo: the unsaved text was written to BRIMO.SAV");
  EXPECT_EQ(dir.read("BRIMO.SAV").size(), size_t(kMaxText) + kMaxText / 10);
  EXPECT_EQ(text.text_length, kMaxText);
}

}  // namespace
}  // namespace brimo
