#include "tools/brimoc_write_file.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "disk/file_replacement.hh"
#include "posix/write_all.hh"

namespace brimo::brimoc {

namespace {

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

int write_into(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = posix::write_all(fd, bytes.data(), bytes.size());
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

int replace(const std::string& path, std::string_view bytes) {
  disk::Path target{};
  if (int err = disk::followed_path(path.c_str(), target)) return err;
  disk::ReplaceRules rules;
  rules.prefix = ".brimoc-";
  rules.keep_set_id = false;
  HeldSignals held;
  return disk::replace_file(target.data(), bytes, rules);
}

}  // namespace

bool write_file_atomically(const std::string& path, std::string_view bytes, std::string& problem) {
  struct stat st {};
  int err = 0;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    err = EISDIR;
  else if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    err = write_into(path, bytes);
  else
    err = replace(path, bytes);
  if (err != 0) problem = std::strerror(err);
  return err == 0;
}

}  // namespace brimo::brimoc
