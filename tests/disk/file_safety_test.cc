// The file services where files are not what a plain save expects: FIFOs,
// devices and sockets, files with other owners, set-ID bits, hard links and
// links to nothing, read-only directories, full disks and file size limits,
// and names beyond ASCII. Cases that need a second user run in a child
// process as nobody, and are skipped when the tests do not run as root.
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
#include <cstring>
#include <functional>

#include "disk/posix_dos_files.hh"
#include "fixtures/skip.hh"
#include "fixtures/temp_dir.hh"

namespace brimo::testing {
namespace {

using disk::PosixDosFiles;
using platform::DosResult;
namespace dos_error = platform::dos_error;

constexpr uid_t kNobody = 65534;

struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Saves the bytes under the name as the program does: create, one write,
// close; the DOS error of the first step that failed, or 0. A short write
// counts as the disk full, and the new file is discarded.
uint16_t save(PosixDosFiles& files, const char* name, std::string_view bytes) {
  DosResult created = files.create(name);
  if (!created.ok()) return created.error;
  DosResult wrote = files.write(created.value, reinterpret_cast<const uint8_t*>(bytes.data()),
                                uint16_t(bytes.size()));
  if (!wrote.ok() || wrote.value != bytes.size()) {
    files.discard(created.value);
    return wrote.ok() ? uint16_t(0xFFFE) : wrote.error;
  }
  return files.close(created.value).error;
}
constexpr uint16_t kShort = 0xFFFE;  // what save() reports for a short write

// Runs the body in a child process, as nobody when `as_nobody`; its result
// is the child's exit status (a body returns small numbers).
int in_child(bool as_nobody, const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (as_nobody && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                      setresuid(kNobody, kNobody, kNobody) != 0))
      _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

class FileSafetyTest : public ::testing::Test {
 protected:
  FileSafetyTest() : files(dir.path, spare.path) {
    // Open to the second user, who must reach the files inside.
    chmod(dir.path.c_str(), 0777);
    chmod(spare.path.c_str(), 0777);
  }
  void SetUp() override { alarm(20); }  // a file operation that waits fails the test
  void TearDown() override { alarm(0); }
  std::string read_all(const char* name) {
    DosResult opened = files.open_read(name);
    if (!opened.ok()) return "error " + std::to_string(opened.error);
    uint8_t buffer[256];
    DosResult got = files.read(opened.value, buffer, sizeof buffer);
    files.close(opened.value);
    return std::string(reinterpret_cast<char*>(buffer), got.value);
  }
  static bool root() { return geteuid() == 0; }

  TempDir dir;
  TempDir spare;
  PosixDosFiles files;
};

TEST_F(FileSafetyTest, FifosDevicesAndSocketsAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo(dir.at("quiet.bas").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(dir.at("held.bas").c_str(), 0644), 0);
  // A writer that never writes: reading would wait for it for ever.
  int writer = open(dir.at("held.bas").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, dir.at("sock.bas").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const char* name : {"QUIET.BAS", "HELD.BAS", "SOCK.BAS", "\\DEV\\NULL", "C:\\DEV\\ZERO"}) {
    EXPECT_EQ(files.open_read(name).error, dos_error::AccessDenied) << name;
    EXPECT_EQ(files.create(name).error, dos_error::AccessDenied) << name;
  }
  EXPECT_TRUE(S_ISFIFO(stat_of(dir.at("quiet.bas")).st_mode));
  EXPECT_TRUE(S_ISSOCK(stat_of(dir.at("sock.bas")).st_mode));
  EXPECT_TRUE(S_ISCHR(stat_of("/dev/null").st_mode));
  // A link to a FIFO is the FIFO.
  std::filesystem::create_symlink("quiet.bas", dir.at("link.bas"));
  EXPECT_EQ(files.open_read("LINK.BAS").error, dos_error::AccessDenied);
  EXPECT_EQ(files.create("LINK.BAS").error, dos_error::AccessDenied);
  ::close(writer);
  ::close(sock);
}

TEST_F(FileSafetyTest, SavingKeepsOwnerGroupAndSpecialModeBits) {
  if (!root()) BRIMO_SKIP("needs root to give files away");
  for (mode_t mode : {06755, 04711, 02750, 01644, 0600}) {
    dir.write("prog.bas", "old");
    ASSERT_EQ(chown(dir.at("prog.bas").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(dir.at("prog.bas").c_str(), mode), 0);
    EXPECT_EQ(save(files, "PROG.BAS", "new text"), 0);
    const struct stat st = stat_of(dir.at("prog.bas"));
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(dir.read("prog.bas"), "new text");
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"prog.bas"});
}

TEST_F(FileSafetyTest, AnotherUsersFileKeepsItsOwner) {
  if (!root()) BRIMO_SKIP("needs root for a second user");
  dir.write("shared.bas", "old text of root");
  ASSERT_EQ(chmod(dir.at("shared.bas").c_str(), 0666), 0);
  const ino_t inode = stat_of(dir.at("shared.bas")).st_ino;
  // The saving user may create files in the directory, but may not give one to root.
  EXPECT_EQ(in_child(true, [&] { return save(files, "SHARED.BAS", "nobody's") == 0 ? 0 : 1; }), 0);
  const struct stat st = stat_of(dir.at("shared.bas"));
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(dir.read("shared.bas"), "nobody's");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"shared.bas"});
  EXPECT_TRUE(spare.names().empty());
}

TEST_F(FileSafetyTest, AFileWithOtherNamesIsWrittenInPlace) {
  // Longer and shorter than the old text: both names show the new one.
  for (std::string_view text : {"a new text longer than the old one", "short"}) {
    dir.write("prog.bas", "the old text of the program");
    std::filesystem::remove(dir.at("other.bas"));
    ASSERT_EQ(link(dir.at("prog.bas").c_str(), dir.at("other.bas").c_str()), 0);
    const ino_t inode = stat_of(dir.at("prog.bas")).st_ino;
    EXPECT_EQ(save(files, "PROG.BAS", text), 0);
    EXPECT_EQ(dir.read("prog.bas"), text);
    EXPECT_EQ(dir.read("other.bas"), text);
    EXPECT_EQ(stat_of(dir.at("other.bas")).st_ino, inode);
    EXPECT_EQ(stat_of(dir.at("prog.bas")).st_nlink, 2u);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"other.bas", "prog.bas"}));
  }
}

TEST_F(FileSafetyTest, ALinkToNothingGetsItsFile) {
  mkdir(dir.at("sub").c_str(), 0755);
  std::filesystem::create_symlink("sub/target.bas", dir.at("link.bas"));
  std::filesystem::create_symlink(dir.at("link.bas"), dir.at("chain.bas"));
  std::filesystem::create_symlink("nodir/x.bas", dir.at("nowhere.bas"));
  EXPECT_EQ(read_all("LINK.BAS"), "error 2");
  EXPECT_EQ(save(files, "CHAIN.BAS", "through two links"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.at("link.bas")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.at("chain.bas")));
  EXPECT_EQ(dir.read("sub/target.bas"), "through two links");
  EXPECT_EQ(read_all("LINK.BAS"), "through two links");
  EXPECT_EQ(save(files, "NOWHERE.BAS", "x"), dos_error::PathNotFound);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.at("nowhere.bas")));
}

TEST_F(FileSafetyTest, AWritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
  if (!root()) BRIMO_SKIP("needs root for a second user (root writes any directory)");
  mkdir(dir.at("ro").c_str(), 0755);
  dir.write("ro/prog.bas", "old");
  chmod(dir.at("ro/prog.bas").c_str(), 0666);
  chmod(dir.at("ro").c_str(), 0555);
  EXPECT_EQ(in_child(true, [&] { return save(files, "RO\\PROG.BAS", "new text") == 0 ? 0 : 1; }),
            0);
  EXPECT_EQ(dir.read("ro/prog.bas"), "new text");
  EXPECT_EQ(stat_of(dir.at("ro/prog.bas")).st_uid, 0u);
  // A new file there cannot be made.
  EXPECT_EQ(in_child(true, [&] { return save(files, "RO\\NEW.BAS", "x"); }),
            dos_error::AccessDenied);
  chmod(dir.at("ro").c_str(), 0755);
  EXPECT_EQ(std::filesystem::directory_iterator(dir.at("ro"))->path().filename(), "prog.bas");
  EXPECT_TRUE(spare.names().empty());
}

TEST_F(FileSafetyTest, AFullDiskUnderAReadOnlyDirectoryLeavesTheFileWhole) {
  if (!root()) BRIMO_SKIP("needs root to mount a small file system");
  const std::string mount_point = dir.at("small");
  mkdir(mount_point.c_str(), 0777);
  if (mount("brimo-test", mount_point.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0)
    BRIMO_SKIP("cannot mount tmpfs: " << std::strerror(errno));
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{mount_point};
  mkdir(dir.at("small/ro").c_str(), 0755);
  const std::string old(3000, 'o');
  dir.write("small/ro/prog.bas", old);
  chmod(dir.at("small/ro/prog.bas").c_str(), 0666);
  // Fill the file system to the last block.
  {
    int fill = open(dir.at("small/fill").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'f');
    while (::write(fill, block.data(), block.size()) > 0) {
    }
    ::close(fill);
  }
  chmod(dir.at("small/ro").c_str(), 0555);
  // The copy fits in the spare directory; the file cannot grow.
  const std::string text(20000, 'n');
  EXPECT_EQ(in_child(true, [&] { return save(files, "SMALL\\RO\\PROG.BAS", text); }),
            dos_error::DiskFull);
  EXPECT_EQ(dir.read("small/ro/prog.bas"), old);
  EXPECT_TRUE(spare.names().empty());
}

TEST_F(FileSafetyTest, AFileSizeLimitFailsTheWriteAndLeavesNoCopy) {
  dir.write("prog.bas", "old");
  dir.write("linked.bas", "old too");
  ASSERT_EQ(link(dir.at("linked.bas").c_str(), dir.at("second.bas").c_str()), 0);
  const std::string text(20000, 'x');
  for (const char* name : {"PROG.BAS", "LINKED.BAS", "NEW.BAS"}) {
    const int status = in_child(false, [&] {
      signal(SIGXFSZ, SIG_IGN);  // what brimo does: the write fails instead
      rlimit limit{8192, 8192};
      setrlimit(RLIMIT_FSIZE, &limit);
      return save(files, name, text) == kShort ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << name;
  }
  EXPECT_EQ(dir.read("prog.bas"), "old");
  EXPECT_EQ(dir.read("second.bas"), "old too");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"linked.bas", "prog.bas", "second.bas"}));
  EXPECT_TRUE(spare.names().empty());
}

// Names are code page 437 inside and UTF-8 on the disk.
TEST_F(FileSafetyTest, NamesBeyondAsciiAreUtf8OnTheDisk) {
  mkdir(dir.at("grün").c_str(), 0755);
  dir.write("grün/äpfel.bas", "apples");
  dir.write("日本.bas", "not a code page name");
  // As typed (ä is 0x84), upper-cased (Ä is 0x8E), and through the directory
  // (ü 0x81, Ü 0x9A).
  for (const char* name :
       {"GR\x81N\\\x84PFEL.BAS", "GR\x9AN\\\x8EPFEL.BAS", "gr\x9An/\x8Epfel.bas"})
    EXPECT_EQ(read_all(name), "apples") << name;
  // A save of the upper-case name writes the file that is there.
  EXPECT_EQ(save(files, "GR\x9AN\\\x8EPFEL.BAS", "pears"), 0);
  EXPECT_EQ(dir.read("grün/äpfel.bas"), "pears");
  EXPECT_EQ(std::filesystem::directory_iterator(dir.at("grün"))->path().filename(), "äpfel.bas");
  // A new name is written in UTF-8 (Ü is C3 9C), not as the byte 0x9A.
  const std::string uber = std::string("\x9A") + "BER.BAS",
                    uber_on_disk = "\xC3\x9C" + uber.substr(1);
  EXPECT_EQ(save(files, uber.c_str(), "new"), 0);
  EXPECT_EQ(dir.read(uber_on_disk), "new");
  EXPECT_EQ(files.host_path("GR\x9AN\\\x8EPFEL.BAS"), dir.path + "/grün/äpfel.bas");
  EXPECT_EQ(files.host_path("NODIR\\X.BAS"), "");
  EXPECT_EQ(dir.read("日本.bas"), "not a code page name");
}

}  // namespace
}  // namespace brimo::testing
