#include "tools/brimoc_write_file.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace brimo::brimoc {

namespace {

// 0, or the errno value of the write that failed.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(size_t(n));
  }
  return 0;
}

// Signals that end the program wait while the new file exists, so that it
// is never left behind.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

int replace_file(const std::string& path, std::string_view bytes) {
  // Through a symbolic link the file it names is replaced, not the link.
  std::string target = path;
  char real[PATH_MAX];
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && ::realpath(path.c_str(), real)) target = real;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = exists ? old.st_mode & 07777 : 0666 & ~mask;

  const size_t slash = target.rfind('/');
  std::string temp =
      (slash == std::string::npos ? std::string(".") : target.substr(0, slash)) + "/.brimoc-XXXXXX";
  HeldSignals held;
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int err = write_all(fd, bytes);
  if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(temp.c_str());
  return err;
}

}  // namespace

bool write_file_atomically(const std::string& path, std::string_view bytes, std::string& problem) {
  struct stat st {};
  int err = 0;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      err = errno;
    } else {
      err = write_all(fd, bytes);
      if (::close(fd) != 0 && err == 0) err = errno;
    }
  } else {
    err = replace_file(path, bytes);
  }
  if (err != 0) problem = std::strerror(err);
  return err == 0;
}

}  // namespace brimo::brimoc
