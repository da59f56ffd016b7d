#include "disk/settings_file.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "disk/file_replacement.hh"
#include "posix/write_all.hh"

namespace brimo::disk {

namespace {

constexpr const char* kFileName = "settings";
constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

bool absolute(const char* path) {
  return path && path[0] == '/';
}

// Closes the descriptor when it goes.
struct Descriptor {
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

int retrying_open(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Makes a missing directory, private to the user; an existing one is kept
// as it is.
bool make_directory(const std::string& path) {
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The directory, made when missing (and its parent, the configuration
// directory, when that is missing too), as a descriptor; only a directory
// of the user's own is written into.
int open_own_directory(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) make_directory(path.substr(0, slash));
  if (!make_directory(path)) return -1;
  const int fd = retrying_open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> settings_directory(const char* xdg_config_home, const char* home) {
  if (absolute(xdg_config_home)) return std::string(xdg_config_home) + "/brimo";
  if (absolute(home)) {
    std::string path(home);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path == "/") path.clear();
    return path + "/.config/brimo";
  }
  return std::nullopt;
}

SettingsFile::SettingsFile(std::optional<std::string> directory)
    : directory_(std::move(directory)) {}

std::optional<std::string> SettingsFile::load() {
  if (!directory_) return std::nullopt;
  const std::string path = *directory_ + "/" + kFileName;
  Descriptor file(retrying_open(path.c_str(), O_RDONLY | kFlags));
  if (file.fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, size_t(n));
    if (bytes.size() > kMaxBytes) return std::nullopt;
  }
}

bool SettingsFile::save(std::string_view bytes) {
  if (!directory_) return false;
  Descriptor dir(open_own_directory(*directory_));
  if (dir.fd < 0) return false;
  // The name alone is replaced: whatever is there (a stale file, a link
  // planted there) is never opened. No sync: saving must not wait for the
  // disk, and a file lost in a crash is only the default settings again.
  ReplaceRules rules;
  rules.prefix = "settings.new-";
  rules.keep_identity = false;
  rules.sync = false;
  FileReplacement replacement;
  if (replacement.start(dir.fd, kFileName, rules) != 0) return false;
  if (posix::write_all(replacement.fd(), bytes.data(), bytes.size()) != 0) return false;
  return replacement.commit() == 0;
}

}  // namespace brimo::disk
