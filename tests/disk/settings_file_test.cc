// The settings file: where it lives, and reading and saving it where the
// file or its directory are not what a plain save expects (missing,
// unreadable, not a regular file, a link planted under its name, a
// directory of another user, a read-only disk). Cases that need a second
// user or a mount run only as root.
#include "disk/settings_file.hh"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "fixtures/skip.hh"
#include "fixtures/temp_dir.hh"

namespace brimo::testing {
namespace {

using disk::settings_directory;
using disk::SettingsFile;

constexpr uid_t kNobody = 65534;

bool root() {
  return geteuid() == 0;
}

// Runs the body in a child process as nobody; its result is the child's
// exit status.
int as_nobody(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST(SettingsDirectory, XdgConfigHomeWhenAbsoluteElseHomesConfig) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> directory;
  };
  const Case cases[] = {
      {"/x/config", "/home/me", "/x/config/brimo"},
      {nullptr, "/home/me", "/home/me/.config/brimo"},
      {"", "/home/me/", "/home/me/.config/brimo"},
      {"relative/config", "/home/me", "/home/me/.config/brimo"},
      {nullptr, "/", "/.config/brimo"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
      {"", "home", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings_directory(c.xdg, c.home), c.directory)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { alarm(20); }  // a read or a save that waits fails the test
  void TearDown() override { alarm(0); }
  std::string at(const std::string& name) const { return dir.at("config/brimo/" + name); }

  TempDir dir;
  SettingsFile file{dir.at("config/brimo")};
};

TEST_F(SettingsFileTest, SavedBytesComeBackAndTheDirectoriesAreMadePrivate) {
  EXPECT_EQ(file.load(), std::nullopt);  // nothing there yet
  ASSERT_TRUE(file.save("assist = on\n"));
  EXPECT_EQ(file.load(), "assist = on\n");
  struct stat st {};
  ASSERT_EQ(::stat(dir.at("config").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(dir.at("config/brimo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(file.save("assist = off\n"));
  EXPECT_EQ(file.load(), "assist = off\n");
  // Only the file itself is left: no copies beside it.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.at("config/brimo")))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"settings"});
  EXPECT_FALSE(SettingsFile(std::nullopt).save("x"));
  EXPECT_EQ(SettingsFile(std::nullopt).load(), std::nullopt);
}

TEST_F(SettingsFileTest, WhatIsNotASmallRegularFileIsNoSettings) {
  ASSERT_TRUE(file.save("x"));
  // Too big to be settings.
  dir.write("config/brimo/settings", std::string(SettingsFile::kMaxBytes + 1, 'a'));
  EXPECT_EQ(file.load(), std::nullopt);
  // A FIFO with a writer that never writes: reading would wait for ever.
  std::filesystem::remove(at("settings"));
  ASSERT_EQ(mkfifo(at("settings").c_str(), 0600), 0);
  const int writer = ::open(at("settings").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(file.load(), std::nullopt);
  // Saving replaces the FIFO without opening it.
  EXPECT_TRUE(file.save("assist = on\n"));
  EXPECT_EQ(file.load(), "assist = on\n");
  ::close(writer);
  // A directory under the name: nothing to read, nothing saved.
  std::filesystem::remove(at("settings"));
  std::filesystem::create_directory(at("settings"));
  EXPECT_EQ(file.load(), std::nullopt);
  EXPECT_FALSE(file.save("assist = on\n"));
  EXPECT_TRUE(std::filesystem::is_empty(at("settings")));
}

TEST_F(SettingsFileTest, ALinkPlantedUnderTheNameIsNeverFollowed) {
  ASSERT_TRUE(file.save("x"));
  dir.write("elsewhere", "assist = on\n");
  std::filesystem::remove(at("settings"));
  std::filesystem::create_symlink(dir.at("elsewhere"), at("settings"));
  EXPECT_EQ(file.load(), std::nullopt);
  ASSERT_TRUE(file.save("assist = off\n"));
  EXPECT_EQ(dir.read("elsewhere"), "assist = on\n");
  EXPECT_FALSE(std::filesystem::is_symlink(at("settings")));
  EXPECT_EQ(file.load(), "assist = off\n");
}

TEST_F(SettingsFileTest, AnUnreadableFileIsNoSettings) {
  if (!root()) BRIMO_SKIP("needs root for a second user (root reads any file)");
  ASSERT_TRUE(file.save("assist = on\n"));
  chmod(dir.path.c_str(), 0755);
  chmod(dir.at("config").c_str(), 0755);
  chmod(dir.at("config/brimo").c_str(), 0755);
  chmod(at("settings").c_str(), 0644);
  EXPECT_EQ(as_nobody([&] { return file.load() == "assist = on\n" ? 1 : 0; }), 1);
  chmod(at("settings").c_str(), 0600);
  EXPECT_EQ(as_nobody([&] { return file.load() ? 1 : 0; }), 0);
}

TEST_F(SettingsFileTest, ADirectoryOfAnotherUserIsNotWrittenInto) {
  if (!root()) BRIMO_SKIP("needs root to give a directory away");
  ASSERT_TRUE(file.save("assist = off\n"));
  ASSERT_EQ(chown(dir.at("config/brimo").c_str(), kNobody, kNobody), 0);
  EXPECT_FALSE(file.save("assist = on\n"));
  EXPECT_EQ(dir.read("config/brimo/settings"), "assist = off\n");
}

TEST_F(SettingsFileTest, AReadOnlyDiskKeepsTheSettingsItHas) {
  if (!root()) BRIMO_SKIP("needs root to mount a file system");
  const std::string mount_point = dir.at("config");
  std::filesystem::create_directory(mount_point);
  if (mount("brimo-test", mount_point.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
    BRIMO_SKIP("cannot mount tmpfs: " << std::strerror(errno));
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{mount_point};
  ASSERT_TRUE(file.save("assist = on\n"));
  ASSERT_EQ(mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  EXPECT_FALSE(file.save("assist = off\n"));
  EXPECT_EQ(file.load(), "assist = on\n");
  // A read-only disk with no settings directory yet: nothing saved, nothing read.
  SettingsFile missing(dir.at("config/other/brimo"));
  EXPECT_FALSE(missing.save("assist = on\n"));
  EXPECT_EQ(missing.load(), std::nullopt);
}

}  // namespace
}  // namespace brimo::testing
