// Alt-Q: the prompt, each answer, and saving before the end.
#include <sys/stat.h>

#include "console/program_exit.hh"
#include "fixtures/files_fixture.hh"

namespace brimo::testing {
namespace {

enum class Outcome { SavedAndEnded, Ended, Stayed };

// Each test starts with changed text, since set_text leaves the modified flag set, and with a file
// name that does not exist on disk yet.
class Quit : public FilesTest {
 protected:
  Quit() {
    set_text("10 END");
    set_file_name("PROG.BAS");
  }
  // Tells the two endings apart by whether PROG.BAS exists afterwards, so nothing may create that
  // name beforehand. Only ProgramExit is caught; a script that runs out of keys passes through to
  // the caller.
  Outcome run_quit() {
    try {
      EXPECT_TRUE(run_file_key(key::AltQ));
    } catch (const ProgramExit& end) {
      EXPECT_EQ(end.code, 0);
      return dir.exists("PROG.BAS") ? Outcome::SavedAndEnded : Outcome::Ended;
    }
    return Outcome::Stayed;
  }
  // After a quit that stayed, the file commands are as before: Alt-L loads,
  // and a save that succeeds leaves the program running.
  void expect_plain_file_commands() {
    // Esc is queued before the command runs, so Alt-L draws its box and is cancelled at once,
    // leaving the text as it was for the save below.
    host.keys.key(key::Esc);
    run_file_key(key::AltL);
    EXPECT_EQ(screen_text(15, 52, 4), "Load");
    host.keys.type("other").key(key::Enter);
    EXPECT_NO_THROW(run_file_key(key::AltS));
    EXPECT_EQ(screen_text(15, 52, 4), "Save");
    EXPECT_EQ(dir.read("OTHER.BAS"), "10 END");
  }
};

TEST_F(Quit, WithoutChangesEndsAtOnce) {
  text().modified = false;
  EXPECT_EQ(run_quit(), Outcome::Ended);
  EXPECT_EQ(host.keys.polls, 0);
  EXPECT_EQ(screen_text(12, 30, 4), "....");  // no prompt was drawn
}

TEST_F(Quit, PromptBox) {
  // With no keys queued the prompt runs out of script while waiting, which leaves the box on the
  // screen to be read.
  EXPECT_TRUE(ran_out([&] { run_quit(); }));
  EXPECT_EQ(screen_text(12, 30, 20), "Save first?   Yes/No");
  EXPECT_TRUE(all_in(12, 30, 14, ColourRole::DialogText));
  // The text starts at column 30, so the Y of "Yes" is at 30 + 14 = 44 and the N of "No" at 48.
  EXPECT_TRUE(all_in(12, 44, 1, ColourRole::DialogKey));
  EXPECT_TRUE(all_in(12, 45, 3, ColourRole::DialogText));
  EXPECT_TRUE(all_in(12, 48, 1, ColourRole::DialogKey));
  EXPECT_TRUE(all_in(12, 49, 1, ColourRole::DialogText));
  EXPECT_EQ(screen_text(14, 30, 20), "ESC Cancel      Quit");
  EXPECT_TRUE(all_in(14, 30, 3, ColourRole::DialogKey));
  EXPECT_TRUE(all_in(14, 46, 4, ColourRole::TitleText));
}

struct Answer {
  const char* name;
  std::vector<uint16_t> keys;
  Outcome outcome;
};

void PrintTo(const Answer& a, std::ostream* os) {
  *os << a.name;
}

// The key lists are exact. In OtherKeysWait the first four keys leave the prompt waiting and Esc
// ends it; in YThenCancelledName, Esc at the file name cancels the quit as well as the save.
const Answer kAnswers[] = {
    {"UpperY", {'Y', key::Enter}, Outcome::SavedAndEnded},
    {"LowerY", {'y', key::Enter}, Outcome::SavedAndEnded},
    {"UpperN", {'N'}, Outcome::Ended},
    {"LowerN", {'n'}, Outcome::Ended},
    {"Esc", {key::Esc}, Outcome::Stayed},
    {"OtherKeysWait", {'x', 'q', key::Enter, key::AltS, key::Esc}, Outcome::Stayed},
    {"OtherKeysThenN", {'Z', ' ', 'n'}, Outcome::Ended},
    {"YThenCancelledName", {'y', 'x', key::Esc}, Outcome::Stayed},
};

class QuitAnswers : public Quit, public ::testing::WithParamInterface<Answer> {};

TEST_P(QuitAnswers, Answer) {
  for (uint16_t code : GetParam().keys) host.keys.key(code);
  EXPECT_EQ(run_quit(), GetParam().outcome);
  // A leftover key would mean that the prompt ended earlier than the row expects.
  EXPECT_EQ(host.keys.pending(), 0u);
  if (GetParam().outcome == Outcome::SavedAndEnded) {
    EXPECT_EQ(dir.read("PROG.BAS"), "10 END");
    EXPECT_FALSE(text().modified);
  } else {
    EXPECT_FALSE(dir.exists("PROG.BAS"));
    EXPECT_TRUE(text().modified);
    EXPECT_EQ(text_string(), "10 END");
  }
  if (GetParam().outcome == Outcome::Stayed) expect_plain_file_commands();
}

INSTANTIATE_TEST_SUITE_P(Table, QuitAnswers, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Quit, FailedSaveStaysInEditor) {
  // A directory that already has the file's name makes the save fail. It would also satisfy the
  // exists check in run_quit, so this test calls run_file_key itself.
  mkdir(dir.at("PROG.BAS").c_str(), 0755);
  host.keys.key('Y').key(key::Enter);
  std::string shown;
  // Reads the error box while it is up, then supplies the key that dismisses it.
  at_waits.push_back([&] {
    shown = screen_text(11, 24, 32);
    EXPECT_EQ(screen_text(15, 52, 4), "Save");
    host.keys.key(' ');
  });
  try {
    run_file_key(key::AltQ);
  } catch (const ProgramExit&) {
    ADD_FAILURE() << "a failed save ended the program";
  }
  EXPECT_EQ(shown, "     ERROR \x04 Access denied      ");
  EXPECT_EQ(text_string(), "10 END");
  expect_plain_file_commands();
}

}  // namespace
}  // namespace brimo::testing
