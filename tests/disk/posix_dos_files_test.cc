// The DOS file services over POSIX files: names as DOS takes them, handles,
// and replacing a file only once the new one is complete.
#include "disk/posix_dos_files.hh"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>

#include "fixtures/temp_dir.hh"

namespace brimo::testing {
namespace {

using disk::PosixDosFiles;
using platform::DosResult;
namespace dos_error = platform::dos_error;

// The fixture gives each test a fresh temporary directory holding sub/file.txt and a file service
// whose relative names start there. Tests go through the DOS calls with DOS-style names, then look
// at the same directory with host calls, so what a call returned and what it left on the disk are
// checked separately. read_all and write_file run a whole open-to-close sequence; tests that need
// a handle kept open call the service directly.
class DosFilesTest : public ::testing::Test {
 protected:
  DosFilesTest() : files(dir.path) {
    mkdir(dir.at("sub").c_str(), 0755);
    dir.write("sub/file.txt", "content");
  }
  // Folds the outcome into one string so that a test can compare contents and failures alike: a
  // missing file gives "error 2". One read of at most 256 bytes is made, so longer files would
  // come back cut off.
  std::string read_all(const char* name) {
    DosResult opened = files.open_read(name);
    if (!opened.ok()) return "error " + std::to_string(opened.error);
    uint8_t buffer[256];
    DosResult got = files.read(opened.value, buffer, sizeof buffer);
    // Closing before the result is examined gives the handle back even when the read failed.
    files.close(opened.value);
    if (!got.ok()) return "read error " + std::to_string(got.error);
    return std::string(reinterpret_cast<char*>(buffer), got.value);
  }
  // Writes a new version of the file and closes (or discards) it.
  uint16_t write_file(const char* name, std::string_view bytes, bool keep = true) {
    DosResult created = files.create(name);
    if (!created.ok()) return created.error;
    // The count is 16 bits wide: 65537 bytes would be passed as 1, and the comparison of counts
    // below would fail.
    DosResult wrote = files.write(created.value, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  uint16_t(bytes.size()));
    EXPECT_TRUE(wrote.ok());
    EXPECT_EQ(wrote.value, bytes.size());
    return keep ? files.close(created.value).error : files.discard(created.value).error;
  }

  // Must stay declared before files: members are initialized in this order, and files is built
  // from dir.path.
  TempDir dir;
  PosixDosFiles files;
};

TEST_F(DosFilesTest, NamesAsDosTakesThem) {
  const char* same_file[] = {"sub\\file.txt",   "SUB\\FILE.TXT",   "sub/File.Txt",
                             "C:SUB\\FILE.TXT", "c:sub//file.txt", "sub\\..\\sub\\.\\FILE.TXT"};
  for (const char* name : same_file) EXPECT_EQ(read_all(name), "content") << name;

  // From the root of the file system, whatever the case of the directories.
  std::string absolute = "C:" + dir.path + "/SUB/FILE.TXT";
  // The temporary path is lower-cased on the disk in part at least, so "C:/tmp/ab1/SUB/FILE.TXT"
  // is turned into "C:\TMP\AB1\SUB\FILE.TXT" to make every directory on the way need matching
  // without regard to case.
  for (char& c : absolute) {
    if (c == '/')
      c = '\\';
    else if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  }
  EXPECT_EQ(read_all(absolute.c_str()), "content") << absolute;

  // The code tells which part failed: 2 when only the last name is missing, 3 when a directory
  // before it is missing or is a file, 5 when the name is a directory. An empty name and a bare
  // drive count as a missing file.
  EXPECT_EQ(read_all("sub\\missing.txt"), "error 2");
  EXPECT_EQ(read_all("nosub\\file.txt"), "error 3");
  EXPECT_EQ(read_all("sub\\file.txt\\x"), "error 3");
  EXPECT_EQ(read_all("sub"), "error 5");
  EXPECT_EQ(read_all(""), "error 2");
  EXPECT_EQ(read_all("C:"), "error 2");
}

TEST_F(DosFilesTest, NewFileTakesNameAsGivenInMatchedDirectory) {
  // SUB is matched to the existing sub, while the new last part keeps its upper case.
  EXPECT_EQ(write_file("SUB\\NEW.TXT", "new"), 0);
  EXPECT_EQ(dir.read("sub/NEW.TXT"), "new");
  EXPECT_EQ(write_file("NOSUB\\NEW.TXT", "new"), dos_error::PathNotFound);
  EXPECT_EQ(write_file("SUB", "x"), dos_error::AccessDenied);
  // The refused saves left nothing behind, neither a directory NOSUB nor a file SUB.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"sub"});
}

TEST_F(DosFilesTest, NoNewFileWithoutANameBeforeItsExtension) {
  // What a cleared name field holds: no DOS name, and here a hidden file.
  EXPECT_EQ(write_file(".BAS", "x"), dos_error::PathNotFound);
  EXPECT_EQ(write_file("SUB\\.BAS", "x"), dos_error::PathNotFound);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"sub"});
  EXPECT_FALSE(dir.exists("sub/.BAS"));
  // A file of that name that exists already is the user's own and is written.
  dir.write("sub/.old", "old");
  EXPECT_EQ(write_file("SUB\\.OLD", "new"), 0);
  EXPECT_EQ(dir.read("sub/.old"), "new");
}

TEST_F(DosFilesTest, NewFilePermissionsFollowTheMask) {
  // The mask is 027 only while the service is constructed and is restored before create, so the
  // mode checked below shows that the mask is taken at construction: 0666 without the bits of 027
  // is 0640.
  mode_t old_mask = umask(027);
  PosixDosFiles masked(dir.path);
  umask(old_mask);
  DosResult created = masked.create("MASKED.TXT");
  ASSERT_TRUE(created.ok());
  ASSERT_TRUE(masked.close(created.value).ok());
  struct stat st {};
  ASSERT_EQ(stat(dir.at("MASKED.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DosFilesTest, ReplacesOnlyAtClose) {
  DosResult created = files.create("SUB\\FILE.TXT");
  ASSERT_TRUE(created.ok());
  const uint8_t bytes[] = {'n', 'e', 'w'};
  ASSERT_TRUE(files.write(created.value, bytes, 3).ok());
  // While the new file is written the old one reads as it was.
  EXPECT_EQ(read_all("sub\\file.txt"), "content");
  ASSERT_TRUE(files.close(created.value).ok());
  EXPECT_EQ(dir.read("sub/file.txt"), "new");

  // Passing false discards the new version, so the 0 is the result of discard and the earlier text
  // must survive.
  EXPECT_EQ(write_file("sub\\file.txt", "dropped", false), 0);
  EXPECT_EQ(dir.read("sub/file.txt"), "new");
  // Both the closed and the discarded version must leave no working copy beside the file.
  std::vector<std::string> in_sub;
  for (const auto& e : std::filesystem::directory_iterator(dir.at("sub")))
    in_sub.push_back(e.path().filename().string());
  EXPECT_EQ(in_sub, std::vector<std::string>{"file.txt"});
}

TEST_F(DosFilesTest, ReplacingThroughLinkKeepsLink) {
  dir.write("real.bas", "old");
  std::filesystem::create_symlink("real.bas", dir.at("link.bas"));
  EXPECT_EQ(write_file("LINK.BAS", "new"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.at("link.bas")));
  EXPECT_EQ(dir.read("real.bas"), "new");
}

TEST_F(DosFilesTest, ChangeDirectoryMovesWhereRelativeNamesStart) {
  mkdir(dir.at("sub/deeper").c_str(), 0755);
  dir.write("sub/deeper/x.bas", "deep");
  const struct {
    const char* name;
    uint16_t error;
  } refused[] = {
      {"nosub", dos_error::PathNotFound},
      {"sub\\file.txt", dos_error::PathNotFound},
      {"sub\\file.txt\\", dos_error::PathNotFound},
      {"nosub\\deeper", dos_error::PathNotFound},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(files.change_directory(r.name).error, r.error) << r.name;
    // The directory stays where it was.
    EXPECT_EQ(read_all("sub\\file.txt"), "content") << r.name;
  }
  // As typed on a command line: any case, either separator, one at the end.
  ASSERT_TRUE(files.change_directory("SUB/").ok());
  EXPECT_EQ(read_all("FILE.TXT"), "content");
  EXPECT_EQ(write_file("NEW.TXT", "new"), 0);
  EXPECT_EQ(dir.read("sub/NEW.TXT"), "new");
  // Relative to sub, where the previous change led, not to the starting directory.
  ASSERT_TRUE(files.change_directory("deeper\\").ok());
  EXPECT_EQ(read_all("X.BAS"), "deep");
  ASSERT_TRUE(files.change_directory("..\\..").ok());
  EXPECT_EQ(read_all("sub\\file.txt"), "content");
  // Absolute names, and the root itself.
  ASSERT_TRUE(files.change_directory((dir.path + "/sub/deeper/").c_str()).ok());
  EXPECT_EQ(read_all("x.bas"), "deep");
  ASSERT_TRUE(files.change_directory("C:\\").ok());
  // Dropping the leading slash makes the name relative, as in "tmp/ab1/sub/file.txt", so it is
  // found only if the current directory is now the root.
  EXPECT_EQ(read_all((dir.path.substr(1) + "/sub/file.txt").c_str()), "content");
}

TEST_F(DosFilesTest, Handles) {
  uint8_t buffer[4];
  // Nothing has been opened yet, so each of these numbers must be refused by all three calls.
  for (uint16_t bad : {0, 4, 5, 12, 13, 0xFFFF}) {
    EXPECT_EQ(files.read(bad, buffer, 4).error, dos_error::InvalidHandle) << bad;
    EXPECT_EQ(files.write(bad, buffer, 4).error, dos_error::InvalidHandle) << bad;
    EXPECT_EQ(files.close(bad).error, dos_error::InvalidHandle) << bad;
  }
  DosResult reading = files.open_read("sub\\file.txt");
  DosResult writing = files.create("OUT.TXT");
  ASSERT_TRUE(reading.ok() && writing.ok());
  // A handle works in one direction: one from open_read cannot be written, one from create cannot
  // be read.
  EXPECT_EQ(files.write(reading.value, buffer, 4).error, dos_error::AccessDenied);
  EXPECT_EQ(files.read(writing.value, buffer, 4).error, dos_error::AccessDenied);
  EXPECT_TRUE(files.close(reading.value).ok());
  EXPECT_EQ(files.close(reading.value).error, dos_error::InvalidHandle);
  // Both handles must be released here, or the loop below could not take all kHandles.
  EXPECT_TRUE(files.discard(writing.value).ok());

  // Every handle in use: the next open has none.
  std::vector<uint16_t> open;
  for (int i = 0; i < PosixDosFiles::kHandles; ++i) {
    DosResult r = files.open_read("sub\\file.txt");
    ASSERT_TRUE(r.ok());
    open.push_back(r.value);
  }
  EXPECT_EQ(files.open_read("sub\\file.txt").error, dos_error::NoHandles);
  EXPECT_EQ(files.create("X.TXT").error, dos_error::NoHandles);
  // One freed handle is enough for the next open to succeed.
  files.close(open.back());
  EXPECT_TRUE(files.open_read("sub\\file.txt").ok());
}

// Several errno values share a DOS code: a file grown past its size limit (EFBIG) reports a full
// disk just as ENOSPC does, and a read-only file system reports access denied, 5.
TEST(DosErrorFromErrno, Codes) {
  const struct {
    int err;
    uint16_t code;
    // clang-format off
  } cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4},    {EACCES, 5},
      {EPERM, 5},  {EROFS, 5},   {EISDIR, 5},  {EBADF, 6},     {EIO, dos_error::GeneralFailure},
      {ENOSPC, dos_error::DiskFull}, {EFBIG, dos_error::DiskFull}, {ENXIO, 5}, {EAGAIN, 5},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(disk::dos_error_from_errno(c.err), c.code) << c.err;
}

}  // namespace
}  // namespace brimo::testing
