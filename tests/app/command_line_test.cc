// The command line: the tail made from the arguments, its parsing, and the
// console texts printed before full-screen mode.
#include "app/command_line.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

struct TailCase {
  const char* tail;
  bool ok;
  const char* name;  // the stored name (ok only)
  bool mono;
};

std::string stored_name(const FileState& f) {
  return std::string(reinterpret_cast<const char*>(f.file_name.data()));
}

class CommandLine : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandLine, ParsesAsTheUserTypedIt) {
  const TailCase& c = GetParam();
  testing::ScriptedHost host;
  Program program(host);
  std::string tail = std::string(c.tail) + "\r";
  bool ok = parse_command_line(tail, program.console.cases, program.files, program.console.screen);
  ASSERT_EQ(ok, c.ok) << c.tail;
  if (!ok) return;
  EXPECT_EQ(stored_name(program.files), c.name);
  EXPECT_EQ(program.files.load_at_start, *c.name != 0);
  EXPECT_EQ(program.console.screen.mono_requested(), c.mono);
  EXPECT_EQ(program.files.file_name[32], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, CommandLine,
    ::testing::Values(
        TailCase{"", true, "", false}, TailCase{"   ", true, "", false},
        TailCase{"prog", true, "PROG.BAS", false}, TailCase{"prog.txt", true, "PROG.TXT", false},
        TailCase{"/m prog", true, "PROG.BAS", true}, TailCase{"prog /M", true, "PROG.BAS", true},
        TailCase{"prog/m", true, "PROG.BAS", true}, TailCase{"/mono", true, "ONO.BAS", true},
        TailCase{"a b", false, "", false}, TailCase{"/x", false, "", false},
        TailCase{"/h", false, "", false}, TailCase{"/?", false, "", false},
        TailCase{"/", false, "", false}, TailCase{"/ m", false, "", false},
        TailCase{"abcdefghijklmnopqrstuvwxyzab", true, "ABCDEFGHIJKLMNOPQRSTUVWXYZAB.BAS", false},
        TailCase{"abcdefghijklmnopqrstuvwxyzabc", false, "", false},
        TailCase{"c:\\work.1\\prog", true, "C:\\WORK.1\\PROG", false},
        TailCase{".x", true, ".X.BAS", false}, TailCase{"prog\t/m", true, "PROG.BAS", false},
        TailCase{"prog.", true, "PROG.", false}));

TEST(CommandLine, UpperCasesThroughTheActiveCodePage) {
  testing::ScriptedHost host;
  host.sys.page = 850;
  Program program(host);
  std::string tail = "\x82t\r";
  ASSERT_TRUE(
      parse_command_line(tail, program.console.cases, program.files, program.console.screen));
  EXPECT_EQ(stored_name(program.files), "\x90T.BAS");
}

TEST(CommandLine, TailJoinsArgumentsAndIsCutAt127) {
  const char* argv[] = {"brimo", "prog", "/m"};
  EXPECT_EQ(make_command_line(3, argv).tail, "prog /m\r");
  const char* none[] = {"brimo"};
  EXPECT_EQ(make_command_line(1, none).tail, "\r");
  std::string longer(200, 'a');
  const char* many[] = {"brimo", longer.c_str()};
  std::string tail = make_command_line(2, many).tail;
  EXPECT_EQ(tail.size(), 128u);
  EXPECT_EQ(tail.back(), '\r');
}

// The arguments as a shell hands them over, through the tail to what the
// command line sets.
TEST(CommandLine, ArgumentsToTailDirectoryNameAndMono) {
  struct Case {
    std::vector<const char*> arguments;
    const char* tail;
    const char* directory;
    bool accepted;
    const char* name;
    bool mono;
  };
  // clang-format off
  const Case cases[] = {
      // Every form of the command options as typed.
      {{"prog"},                    "prog\r",                  "", true,  "PROG.BAS",              false},
      {{"/m", "prog"},              "/m prog\r",               "", true,  "PROG.BAS",              true},
      {{"prog", "/M"},              "prog /M\r",               "", true,  "PROG.BAS",              true},
      {{"prog/m"},                  "prog/m\r",                "", true,  "PROG.BAS",              true},
      {{"prog/M"},                  "prog/M\r",                "", true,  "PROG.BAS",              true},
      {{"/MONO"},                   "/MONO\r",                 "", true,  "ONO.BAS",               true},
      {{"/m/m"},                    "/m/m\r",                  "", true,  "",                      true},
      {{"prog/m/M"},                "prog/m/M\r",              "", true,  "PROG.BAS",              true},
      {{"prog/M/"},                 "prog/M/\r",               "", false, "",                      false},
      {{"prog/h"},                  "prog/h\r",                "", false, "",                      false},
      {{"prog/?"},                  "prog/?\r",                "", false, "",                      false},
      {{"/h"},                      "/h\r",                    "", false, "",                      false},
      {{"/x"},                      "/x\r",                    "", false, "",                      false},
      {{"/"},                       "/\r",                     "", false, "",                      false},
      {{"a", "b"},                  "a b\r",                   "", false, "",                      false},
      // Any other "/" separates directories.
      {{"examples/blink.bas"},      "examples\\blink.bas\r",   "", true,  "EXAMPLES\\BLINK.BAS",   false},
      {{"/tmp/prog", "/M"},         "\\tmp\\prog /M\r",        "", true,  "\\TMP\\PROG.BAS",       true},
      {{"../x.1/prog"},             "..\\x.1\\prog\r",         "", true,  "..\\X.1\\PROG",         false},
      {{"examples/prog/m"},         "examples\\prog/m\r",      "", true,  "EXAMPLES\\PROG.BAS",    true},
      {{"m/prog.bas"},              "m\\prog.bas\r",           "", true,  "M\\PROG.BAS",           false},
      {{"/m/prog.bas"},             "\\m\\prog.bas\r",         "", true,  "\\M\\PROG.BAS",         false},
      {{"prog/x"},                  "prog\\x\r",               "", true,  "PROG\\X.BAS",           false},
      {{"prog/mono"},               "prog\\mono\r",            "", true,  "PROG\\MONO.BAS",        false},
      {{"examples/"},               "examples/\r",             "", false, "",                      false},
      // A name too long for the command line is taken from its own directory.
      {{"/home/me/projects/robot/blink.bas"}, "blink.bas\r", "/home/me/projects/robot/", true, "BLINK.BAS", false},
      {{"/home/me/projects/robot/blink/M"},   "blink/M\r",   "/home/me/projects/robot/", true, "BLINK.BAS", true},
      {{"c:\\work\\projects\\robot\\blink.bas", "/m"}, "blink.bas /m\r", "c:\\work\\projects\\robot\\", true, "BLINK.BAS", true},
      {{"abcdefghij/klmnopqrstuvwxyz1"}, "abcdefghij\\klmnopqrstuvwxyz1\r", "", true, "ABCDEFGHIJ\\KLMNOPQRSTUVWXYZ1.BAS", false},
      {{"/tmp/abcdefghijklmnopqrstuvwxyzabc"}, "abcdefghijklmnopqrstuvwxyzabc\r", "/tmp/", false, "", false},
      {{"/a/long/directory/without/a/name\\"}, "\\a\\long\\directory\\without\\a\\name\\\r", "", false, "", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"brimo"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const brimo::CommandLine line = make_command_line(int(argv.size()), argv.data());
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.tail, c.tail) << shown;
    EXPECT_EQ(line.directory, c.directory) << shown;
    testing::ScriptedHost host;
    Program program(host);
    EXPECT_EQ(
        parse_command_line(line.tail, program.console.cases, program.files, program.console.screen),
        c.accepted)
        << shown;
    if (!c.accepted) continue;
    EXPECT_EQ(stored_name(program.files), c.name) << shown;
    EXPECT_EQ(program.console.screen.mono_requested(), c.mono) << shown;
  }
}

// Names come in UTF-8 and are held in code page 437, upper-cased there.
TEST(CommandLine, Utf8ArgumentsBecomeCodePageCharacters) {
  const struct {
    const char* argument;
    const char* tail;
    const char* name;
  } cases[] = {
      {"\u00e9", "\x82\r", "\x90.BAS"},                      // é, stored as É
      {"\u00e4pfel.bas", "\x84pfel.bas\r", "\x8EPFEL.BAS"},  // äpfel.bas as ÄPFEL.BAS
      {"gr\u00fcn/x", "gr\x81n\\x\r", "GR\x9AN\\X.BAS"},     // through a directory
  };
  for (const auto& c : cases) {
    const char* argv[] = {"brimo", c.argument};
    const std::string tail = make_command_line(2, argv).tail;
    EXPECT_EQ(tail, c.tail) << c.argument;
    testing::ScriptedHost host;
    Program program(host);
    ASSERT_TRUE(
        parse_command_line(tail, program.console.cases, program.files, program.console.screen));
    EXPECT_EQ(stored_name(program.files), c.name) << c.argument;
  }
  // The directory of a long path is converted too, for the file services.
  const std::string name(25, 'n');
  const std::string path = "/tmp/gr\u00fcn/" + name + ".bas";
  const char* argv[] = {"brimo", path.c_str()};
  const brimo::CommandLine line = make_command_line(2, argv);
  EXPECT_EQ(line.directory, "/tmp/gr\x81n/");
  EXPECT_EQ(line.tail, name + ".bas\r");
}

constexpr const char* kBannerStart =
    "\r\n===== BASIC Brimo v1.2  [/h for help]\r\n"
    "===== brimo workbench, copyright (c) 2026 the brimo developers\r\n"
    "===== Module link: scripted test host\r\n"
    "\r\n";

// An argument that no name can come of is named in the refusal, below the
// banner, and the display is left alone; the other arguments do not matter.
TEST(CommandLine, ArgumentsThatAreNoNamesAreRefused) {
  const struct {
    std::vector<const char*> arguments;
    const char* said;
  } cases[] = {
      {{"\xff\xfe"}, "brimo cannot take the argument \"\\xFF\\xFE\": it is not UTF-8."},
      {{"/m", "\xc3\xa4pfel\xc3.bas"},
       "brimo cannot take the argument \"\x84pfel\\xC3.bas\": it is not UTF-8."},
      {{"\u20ac.bas"},
       "brimo cannot take the argument \"\\u20AC.bas\": names are held in code page 437, which "
       "lacks a character of it."},
      {{"\x01\xe2\x82"}, "brimo cannot take the argument \"\\x01\\xE2\\x82\": it is not UTF-8."},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"brimo"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const brimo::CommandLine line = make_command_line(int(argv.size()), argv.data());
    testing::ScriptedHost host;
    Program program(host);
    EXPECT_EQ(run_program(program, line), 0);
    EXPECT_EQ(host.screen.console_output, std::string(kBannerStart) + "\r\n" + c.said + "\r\n\r\n")
        << c.said;
    EXPECT_EQ(host.screen.full_screen_entries, 0);
  }
}

TEST(CommandLine, ErrorPrintsBannerAndOptionsAndLeavesTheDisplayAlone) {
  testing::ScriptedHost host;
  Program program(host);
  EXPECT_EQ(run_program(program, "/x\r"), 0);
  EXPECT_EQ(host.screen.console_output, std::string(kBannerStart) +
                                            "\r\nCommand options: {filename{.???}} {/M}\r\n"
                                            "\r\n"
                                            "       filename = load filename.BAS\r\n"
                                            "   filename.??? = load filename.???\r\n"
                                            "             /M = monochrome mode\r\n"
                                            "\r\n");
  EXPECT_EQ(host.screen.full_screen_entries, 0);
  EXPECT_EQ(host.screen.cursor_start, -1);
}

TEST(CommandLine, GoodCommandLinePrintsOnlyTheBannerThenTakesTheScreen) {
  testing::ScriptedHost host;
  Program program(host);
  EXPECT_THROW(run_program(program, "\r"), testing::ScriptEnd);
  EXPECT_EQ(host.screen.console_output, kBannerStart);
  EXPECT_EQ(host.screen.full_screen_entries, 1);
}

}  // namespace
}  // namespace brimo
