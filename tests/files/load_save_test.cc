// Loading and saving against real files, through the dialog and directly,
// with real faults for each error code.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "console/program_exit.hh"
#include "files/file_dialog.hh"
#include "files/load_file.hh"
#include "files/save_file.hh"
#include "files/show_file_error.hh"
#include "fixtures/files_fixture.hh"

namespace brimo::testing {
namespace {

using namespace std::literals;

// The load and save box on 80 x 25: origin at column 24, row 11.
constexpr int kBoxCol = 24, kCaptionRow = 11, kFieldRow = 13, kHintRow = 15;

// The caption row as show_file_error leaves it.
std::string error_line(int spaces, std::string_view message) {
  std::string line(size_t(spaces), ' ');
  line += "ERROR \x04 ";
  line += message;
  line.resize(32, ' ');
  return line;
}

// Runs the command in a child process (for faults that must not reach the
// test program, such as lowered limits) and returns its exit code.
template <class F>
int in_child(F&& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The lowest file descriptor free now: a limit at it lets no file open.
int lowest_free_fd() {
  int fd = dup(0);
  close(fd);
  return fd;
}

class FileDialog : public FilesTest {
 protected:
  // Runs the dialog for the task; at the "Hit any key" of a failure records
  // the caption row and answers with a key. Returns the error line shown, or
  // "" for none.
  std::string run_dialog(FileTask task = FileTask::Load) {
    return answering_errors([&] {
      FileContext c = context();
      file_dialog(c, task);
    });
  }
  // The same for the file command bound to a key, as the editor runs it.
  std::string run_command(KeyCode code) {
    return answering_errors([&] { ASSERT_TRUE(run_file_key(code)); });
  }
  template <class F>
  std::string answering_errors(F&& run) {
    std::string shown;
    at_waits.push_back([&] {
      shown = screen_text(kCaptionRow, kBoxCol, 32);
      EXPECT_TRUE(all_in(kCaptionRow, kBoxCol + int(shown.find('E')), 8, ColourRole::ErrorText));
      EXPECT_EQ(screen_text(kHintRow, kBoxCol, 11), "Hit any key");
      host.keys.key(' ');
    });
    run();
    at_waits.clear();
    return shown;
  }
  void type_name(std::string_view keys) { host.keys.type(keys).key(key::Enter); }

  void put_cursor_and_view(uint16_t cursor, uint16_t top, uint16_t left) {
    editor().state.cursor = cursor;
    editor().state.top_line = top;
    editor().state.left_column = left;
  }
  void expect_cursor_and_view(uint16_t cursor, uint16_t top, uint16_t left) {
    EXPECT_EQ(editor().state.cursor, cursor);
    EXPECT_EQ(editor().state.top_line, top);
    EXPECT_EQ(editor().state.left_column, left);
  }
};

TEST_F(FileDialog, LoadTypedNameFindsFileWhateverItsCase) {
  dir.write("prog.bas", "10 PRINT\r\n20 GOTO 10\r\n");
  set_text("old");
  put_cursor_and_view(2, 1, 1);
  type_name("prog");
  EXPECT_EQ(run_dialog(), "");
  EXPECT_EQ(text_string(), std::string("10 PRINT\0"
                                       "20 GOTO 10\0",
                                       20));
  EXPECT_FALSE(text().modified);
  expect_cursor_and_view(0, 0, 0);
  EXPECT_EQ(file_name(), "PROG.BAS");
  // The box as it stays: caption, the name without a cursor, "Working..." over the hints.
  EXPECT_EQ(screen_text(kCaptionRow, kBoxCol + 12, 8), "Filename");
  EXPECT_EQ(screen_text(kFieldRow, kBoxCol, 8), "PROG.BAS");
  EXPECT_TRUE(all_in(kFieldRow, kBoxCol, 32, ColourRole::FieldText));
  EXPECT_EQ(screen_text(kHintRow, kBoxCol, 32), "Working...                  Load");
  EXPECT_TRUE(all_in(kHintRow, kBoxCol, 28, ColourRole::DialogText));
  EXPECT_TRUE(all_in(kHintRow, kBoxCol + 28, 4, ColourRole::TitleText));
}

TEST_F(FileDialog, ExactNameWinsOverOtherCase) {
  dir.write("PROG.BAS", "upper");
  dir.write("prog.bas", "lower");
  dir.write("Prog.bas", "mixed");
  type_name("prog");
  run_dialog();
  EXPECT_EQ(text_string(), "upper");
  unlink(dir.at("PROG.BAS").c_str());
  set_file_name("PROG.BAS");
  FileContext c = context();
  ASSERT_TRUE(load_file(c.dos, files().file_name.data(), editor(), load_area).ok);
  // No exact match: the first in byte order of those that match.
  EXPECT_EQ(text_string(), "mixed");
}

TEST_F(FileDialog, StartupLoadShowsNameAndGoesStraightOn) {
  dir.write("START.BAS", "A\r\nB");
  files().load_at_start = true;
  set_file_name("START.BAS");
  EXPECT_EQ(run_command(key::AltL), "");
  EXPECT_EQ(host.keys.waits, 0);
  EXPECT_FALSE(files().load_at_start);
  EXPECT_EQ(text_string(), std::string("A\0B", 3));
  EXPECT_EQ(screen_text(kFieldRow, kBoxCol, 9), std::string("START.BAS"));
  EXPECT_TRUE(all_in(kFieldRow, kBoxCol, 32, ColourRole::FieldText));
  EXPECT_EQ(screen_text(kHintRow, kBoxCol, 10), "Working...");
}

TEST_F(FileDialog, EscLeavesNameTextAndFilesAlone) {
  dir.write("OTHER.BAS", "other");
  set_file_name("KEEP.BAS");
  set_text("text");
  host.keys.type("other").key(key::Esc);
  EXPECT_EQ(run_dialog(), "");
  EXPECT_EQ(file_name(), "KEEP.BAS");
  EXPECT_EQ(text_string(), "text");
  EXPECT_EQ(screen_text(kHintRow, kBoxCol, 5), "ENTER");
  EXPECT_EQ(screen_text(kHintRow, kBoxCol + 28, 4), "Load");
}

struct LoadFault {
  const char* name;
  std::string_view typed;  // before Enter; Shift-Del drops the offered ".BAS"
  bool drop_extension;
  int spaces;
  std::string_view message;
  std::string_view name_after;
};

// A missing file keeps the name typed: that is how a new file gets its name.
// Every other failure gives the name before the load back, so that a save
// cannot write the text over a file that was never loaded.
const LoadFault kLoadFaults[] = {
    {"MissingFile", "nofile", false, 5, "File not found", "NOFILE.BAS"},
    {"MissingDirectory", "nodir\\prog", false, 5, "Path not found", "KEEP.BAS"},
    {"FileOnThePath", "plain.bas\\prog", false, 5, "Path not found", "KEEP.BAS"},
    {"DirectoryAsName", "sub", false, 5, "Access denied", "KEEP.BAS"},
    {"NameEndsInSeparator", "sub.bas\\", true, 5, "File not found", "SUB.BAS\\"},
    // Reading this file fails after it opened (an I/O error): the message of code 0.
    {"ReadFails", "\\proc\\self\\mem", true, 7, "Disk full", "KEEP.BAS"},
};

void PrintTo(const LoadFault& f, std::ostream* os) {
  *os << f.name;
}

class LoadFaults : public FileDialog, public ::testing::WithParamInterface<LoadFault> {};

TEST_P(LoadFaults, ShowTheMessageAndKeepTheText) {
  const LoadFault& f = GetParam();
  dir.write("PLAIN.BAS", "plain");
  mkdir(dir.at("sub.bas").c_str(), 0755);
  set_text(std::string_view("keep\0me", 7));
  text().modified = false;
  set_file_name("KEEP.BAS");
  put_cursor_and_view(5, 5, 2);
  host.keys.type(f.typed);
  if (f.drop_extension) host.keys.key(key::shifted(key::Del));
  host.keys.key(key::Enter);
  EXPECT_EQ(run_dialog(), error_line(f.spaces, f.message));
  EXPECT_EQ(text_string(), std::string("keep\0me", 7));
  EXPECT_FALSE(text().modified);
  expect_cursor_and_view(5, 5, 2);
  // Offered again by the next dialog.
  EXPECT_EQ(file_name(), f.name_after);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadFaults, ::testing::ValuesIn(kLoadFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDialog, RefusedLoadLeavesTheNameSoNoSaveWritesOverTheFile) {
  const std::string big(70000, 'y');
  dir.write("BIG.BAS", big);
  set_file_name("SMALL.BAS");
  set_text("10 END");
  type_name("big");
  EXPECT_EQ(run_command(key::AltL), error_line(0, "Internal buffer overflow"));
  EXPECT_EQ(file_name(), "SMALL.BAS");
  // Alt-S, Enter writes the current file, not the one that was refused.
  host.keys.key(key::Enter);
  EXPECT_EQ(run_command(key::AltS), "");
  EXPECT_EQ(screen_text(kFieldRow, kBoxCol, 10), "SMALL.BAS" + std::string(1, '\0'));
  EXPECT_EQ(dir.read("SMALL.BAS"), "10 END");

  // So does Alt-Q, Y, Enter after another refused load.
  set_text("20 END");
  type_name("big");
  EXPECT_EQ(run_command(key::AltL), error_line(0, "Internal buffer overflow"));
  host.keys.type("y").key(key::Enter);
  EXPECT_THROW(run_command(key::AltQ), ProgramExit);
  EXPECT_EQ(dir.read("SMALL.BAS"), "20 END");
  EXPECT_EQ(dir.read("BIG.BAS"), big);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"BIG.BAS", "SMALL.BAS"}));
}

TEST_F(FileDialog, RefusedStartupLoadLeavesNoName) {
  const std::string big(70000, 'y');
  dir.write("BIG.BAS", big);
  files().load_at_start = true;
  set_file_name("BIG.BAS");
  EXPECT_EQ(run_command(key::AltL), error_line(0, "Internal buffer overflow"));
  EXPECT_EQ(file_name(), "");
  // Alt-S offers no name; Enter on the empty field writes nothing.
  set_text("small");
  host.keys.key(key::Enter);
  EXPECT_EQ(run_command(key::AltS), error_line(5, "Path not found"));
  EXPECT_EQ(dir.read("BIG.BAS"), big);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"BIG.BAS"});
}

TEST_F(FileDialog, LoadSizeLimit) {
  dir.write("FIT.BAS", std::string(65534, 'x'));
  dir.write("BIG.BAS", std::string(65535, 'y'));
  set_file_name("FIT.BAS");
  FileContext c = context();
  ASSERT_TRUE(load_file(c.dos, files().file_name.data(), editor(), load_area).ok);
  EXPECT_EQ(text().text_length(), 65534);

  editor().state.cursor = 100;
  type_name("big");
  EXPECT_EQ(run_dialog(), error_line(0, "Internal buffer overflow"));
  // The text that was there stays, whole.
  EXPECT_EQ(text_string(), std::string(65534, 'x'));
  EXPECT_EQ(editor().state.cursor, 100);
}

struct DiskBytes {
  std::string_view file;
  std::string_view text;
};

TEST_F(FileDialog, LoadTakesAnyBytes) {
  const DiskBytes cases[] = {
      {"A\r\nB"sv, "A\0B"sv},
      {"A\nB"sv, "A\0B"sv},
      {"A\rB"sv, "A\0B"sv},
      {"A\x1A"
       "B"sv,
       "A"sv},
      {"A\0B"sv, "AB"sv},
      {"\tx\x80\xFF\x7F"sv, "\tx\x80\xFF\x7F"sv},
      {""sv, ""sv},
      {"\x01\x1F\x1B\n"sv, "\0"sv},
      {"\r\n\r\n"sv, "\0\0"sv},
      {"A\n\rB\r\r\nC"sv, "A\0\0B\0\0C"sv},
      {"end\r\n\x1A\r\nmore"sv, "end\0"sv},
  };
  for (const DiskBytes& c : cases) {
    dir.write("BYTES.BAS", c.file);
    set_text("before");
    set_file_name("BYTES.BAS");
    FileContext ctx = context();
    ASSERT_TRUE(load_file(ctx.dos, files().file_name.data(), editor(), load_area).ok);
    EXPECT_EQ(text_string(), std::string(c.text))
        << "file " << ::testing::PrintToString(std::string(c.file));
    EXPECT_FALSE(text().modified);
  }
}

TEST_F(FileDialog, SaveWritesCrLfAndKeepsEditForm) {
  const std::string edit_form(
      "10 PRINT\0"
      "20 GOTO 10\0",
      20);
  set_text(edit_form);
  editor().state.cursor = 7;
  type_name("new");
  ASSERT_TRUE(run_file_key(key::AltS));
  EXPECT_EQ(dir.read("NEW.BAS"), "10 PRINT\r\n20 GOTO 10\r\n");
  EXPECT_EQ(text_string(), edit_form);
  EXPECT_EQ(editor().state.cursor, 7);
  EXPECT_FALSE(text().modified);
  EXPECT_EQ(screen_text(kHintRow, kBoxCol + 28, 4), "Save");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"NEW.BAS"});
  // The next Alt-L is a load again.
  host.keys.key(key::Esc);
  EXPECT_EQ(run_command(key::AltL), "");
  EXPECT_EQ(screen_text(kHintRow, kBoxCol + 28, 4), "Load");
}

// A name typed past the end of the 32-cell field loses its end: the name
// left is refused with a message, nothing is written and the name before
// stays. 28 characters and the offered ".BAS" fill the field exactly.
TEST_F(FileDialog, NameTooLongForTheFieldIsRefused) {
  const std::string n28(28, 'n');
  struct Case {
    const char* what;
    std::string keys;
    std::string saved;  // the file written, or "" for a refusal
  } cases[] = {
      {"200 characters", std::string(200, 'x'), ""},
      {"29 characters, the offered .BAS cut", std::string(29, 'y'), ""},
      {"28 characters", n28, std::string(28, 'N') + ".BAS"},
      {"a name of its own extension filling the field", std::string(28, 'e') + ".txt",
       std::string(28, 'E') + ".TXT"},
      {"too long, then shortened", std::string(40, 'z') + "\b\b\b", std::string(29, 'Z')},
  };
  for (const Case& c : cases) {
    for (const std::string& name : dir.names()) unlink(dir.at(name).c_str());
    set_text("text");
    set_file_name("KEEP.BAS");
    for (char k : c.keys) {
      if (k == '\b')
        host.keys.key(key::Backspace);
      else
        host.keys.type(std::string(1, k));
    }
    host.keys.key(key::Enter);
    const std::string shown = run_dialog(FileTask::Save);
    if (c.saved.empty()) {
      EXPECT_EQ(shown, error_line(5, "Name too long")) << c.what;
      EXPECT_EQ(file_name(), "KEEP.BAS") << c.what;
      EXPECT_EQ(dir.names(), std::vector<std::string>{}) << c.what;
    } else {
      EXPECT_EQ(shown, "") << c.what;
      EXPECT_EQ(dir.names(), std::vector<std::string>{c.saved}) << c.what;
    }
  }
}

TEST_F(FileDialog, SaveOverExistingKeepsItsNameAndPermissions) {
  dir.write("prog.bas", "old");
  chmod(dir.at("prog.bas").c_str(), 0640);
  set_text(std::string("A\0B", 3));
  type_name("prog");
  EXPECT_EQ(run_dialog(FileTask::Save), "");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"prog.bas"});
  EXPECT_EQ(dir.read("prog.bas"), "A\r\nB");
  struct stat st {};
  ASSERT_EQ(stat(dir.at("prog.bas").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileDialog, SaveAndLoadEmptyText) {
  text().modified = true;
  type_name("empty");
  EXPECT_EQ(run_dialog(FileTask::Save), "");
  EXPECT_TRUE(dir.exists("EMPTY.BAS"));
  EXPECT_EQ(dir.read("EMPTY.BAS"), "");
  EXPECT_FALSE(text().modified);

  set_text("something");
  FileContext c = context();
  ASSERT_TRUE(load_file(c.dos, files().file_name.data(), editor(), load_area).ok);
  EXPECT_EQ(text().text_length(), 0);
  EXPECT_FALSE(text().modified);
}

TEST_F(FileDialog, SaveSizeLimitLeavesFileUntouched) {
  // 65,534 characters with one separator: exactly 65,535 bytes on disk.
  std::string fits(65534, 'a');
  fits[100] = 0;
  set_text(fits);
  set_file_name("LIMIT.BAS");
  FileContext c = context();
  ASSERT_TRUE(save_file(c.dos, files().file_name.data(), text()).ok);
  EXPECT_EQ(dir.read("LIMIT.BAS").size(), 65535u);
  EXPECT_EQ(text_string(), fits);

  std::string over = fits;
  over[200] = 0;  // one more separator: 65,536 bytes
  set_text(over);
  host.keys.key(key::Enter);
  EXPECT_EQ(run_dialog(FileTask::Save), error_line(0, "Internal buffer overflow"));
  EXPECT_EQ(text_string(), over);
  EXPECT_EQ(dir.read("LIMIT.BAS").size(), 65535u);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"LIMIT.BAS"});
}

TEST_F(FileDialog, SaveOverflowOfALoadedTextMarksItModified) {
  // Lone CRs load as one separator each; saved as CR LF the text no longer fits.
  std::string bytes;
  for (int i = 0; i < 32767; ++i) bytes += "a\r";
  dir.write("CR.BAS", bytes);
  set_file_name("CR.BAS");
  FileContext c = context();
  ASSERT_TRUE(load_file(c.dos, files().file_name.data(), editor(), load_area).ok);
  ASSERT_FALSE(text().modified);
  const std::string loaded = text_string();

  host.keys.key(key::Enter);
  EXPECT_EQ(run_dialog(FileTask::Save), error_line(0, "Internal buffer overflow"));
  EXPECT_EQ(text_string(), loaded);
  EXPECT_EQ(dir.read("CR.BAS"), bytes);
  // The separators converted before the limit was hit were converted back:
  // edits like any other, so quitting asks first.
  EXPECT_TRUE(text().modified);
}

TEST_F(FileDialog, SaveFaults) {
  mkdir(dir.at("SUB.BAS").c_str(), 0755);
  dir.write("PLAIN", "plain");
  const struct {
    std::string_view typed;
    bool drop_extension;
    std::string line;
  } cases[] = {
      {"sub", false, error_line(5, "Access denied")},
      {"nodir\\x", false, error_line(5, "Path not found")},
      {"plain\\x", false, error_line(5, "Path not found")},
      {"sub.bas\\", true, error_line(5, "Path not found")},
      // A device is no file to save in.
      {"c:\\dev\\full", true, error_line(5, "Access denied")},
  };
  for (const auto& c : cases) {
    set_text(std::string("A\0B", 3));
    host.keys.type(c.typed);
    if (c.drop_extension) host.keys.key(key::shifted(key::Del));
    host.keys.key(key::Enter);
    EXPECT_EQ(run_dialog(FileTask::Save), c.line) << c.typed;
    EXPECT_EQ(text_string(), std::string("A\0B", 3));
    EXPECT_TRUE(text().modified);
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PLAIN", "SUB.BAS"}));
  EXPECT_EQ(dir.read("PLAIN"), "plain");
}

TEST_F(FileDialog, FailedWriteLeavesOldFileIntact) {
  dir.write("OLD.BAS", "the old program\r\n");
  set_text(std::string(1000, 'n'));
  set_file_name("OLD.BAS");
  // A file size limit makes the write stop short, as a full disk does.
  int code = in_child([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    host.keys.key(key::Enter);
    std::string shown = run_dialog(FileTask::Save);
    if (shown != error_line(7, "Disk full")) return 1;
    return text().modified && text().text_length() == 1000 ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dir.read("OLD.BAS"), "the old program\r\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"OLD.BAS"});
}

TEST_F(FileDialog, NoHandlesWhenOpenFileLimitReached) {
  dir.write("PROG.BAS", "saved");
  set_text("text");
  set_file_name("PROG.BAS");
  int code = in_child([&] {
    // A load and a save while handles are free first: the sanitizers' type
    // checks need a file descriptor the first time they meet a call.
    host.keys.key(key::Enter);
    if (run_dialog() != "" || text_string() != "saved") return 5;
    host.keys.key(key::Enter);
    if (run_dialog(FileTask::Save) != "") return 6;
    set_text("text");
    int free_fd = lowest_free_fd();
    rlimit limit{rlim_t(free_fd), rlim_t(free_fd)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
    host.keys.key(key::Enter);
    if (run_dialog() != error_line(2, "No handles available")) return 1;
    if (text_string() != "text") return 2;
    host.keys.key(key::Enter);
    if (run_dialog(FileTask::Save) != error_line(2, "No handles available")) return 4;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dir.read("PROG.BAS"), "saved");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"PROG.BAS"});
}

TEST_F(FileDialog, ErrorTableMessages) {
  const struct {
    uint16_t code;
    int spaces;
    std::string_view message;
  } cases[] = {
      {0x00, 7, "Disk full"},           {0x02, 5, "File not found"},
      {0x03, 5, "Path not found"},      {0x04, 2, "No handles available"},
      {0x05, 5, "Access denied"},       {0x06, 5, "Invalid handle"},
      {0x0C, 2, "Invalid access code"}, {0xFF, 0, "Internal buffer overflow"},
      {0x0F, 7, "Disk full"},           {0x1F, 7, "Disk full"},
  };
  for (const auto& c : cases) {
    const PlacedRun caption[] = {{Column(12), 0, ColourRole::DialogText, "Filename"}};
    console().open_box(32, 5, caption);
    show_file_error(console(), c.code);
    EXPECT_EQ(screen_text(kCaptionRow, kBoxCol, 32), error_line(c.spaces, c.message)) << c.code;
    EXPECT_TRUE(all_in(kCaptionRow, kBoxCol, c.spaces, ColourRole::DialogText));
    EXPECT_TRUE(
        all_in(kCaptionRow, kBoxCol + c.spaces, 8 + int(c.message.size()), ColourRole::ErrorText));
    // Not a cell past the box's text area.
    EXPECT_EQ(console().screen.out_col().value(), kBoxCol + 32);
  }
}

}  // namespace
}  // namespace brimo::testing
