#include "disk/file_replacement.hh"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "posix/write_all.hh"

namespace brimo::disk {

namespace {

// Opens without waiting: a FIFO or device that took the file's place after
// it was looked at must not hold the program.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool copy_path(const char* from, Path& to) {
  const size_t n = std::strlen(from);
  if (n + 1 > to.size()) return false;
  std::memcpy(to.data(), from, n + 1);
  return true;
}

// The directory part of a path ("." when it has none).
bool directory_of(const char* path, Path& out) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) {
    std::strcpy(out.data(), ".");
    return true;
  }
  size_t n = slash == path ? 1 : size_t(slash - path);
  if (n + 1 > out.size()) return false;
  std::memcpy(out.data(), path, n);
  out[n] = 0;
  return true;
}

mode_t user_mask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Six characters no one can guess, so that no one can plant anything under
// the new file's name beforehand.
std::string random_part() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t bytes[6];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
    uint64_t v = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (uint64_t(::getpid()) << 32);
    for (uint8_t& b : bytes) {
      v = v * 6364136223846793005ull + 1442695040888963407ull;
      b = uint8_t(v >> 56);
    }
  }
  std::string out;
  for (uint8_t b : bytes) out += kLetters[b % (sizeof kLetters - 1)];
  return out;
}

// A new file of the program's own (mode 0600) in the directory, under a
// name no entry has; -1 with errno set.
int make_copy(int directory, const char* prefix, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + random_part();
    const int fd = ::openat(directory, name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST && errno != EINTR) break;
  }
  name.clear();
  return -1;
}

int open_directory(const char* path) {
  return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Reads all count bytes from the offset; 0 or an errno value.
int read_at(int fd, uint8_t* bytes, size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t n = ::pread(fd, bytes, count, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // the file is shorter than it was a moment ago
    bytes += n;
    count -= size_t(n);
    offset += n;
  }
  return 0;
}

// Copies the bytes from..to of one file into another at the same offsets.
int copy_range(int from_fd, int to_fd, off_t from, off_t to) {
  uint8_t buffer[16384];
  while (from < to) {
    const size_t n = size_t(std::min<off_t>(off_t(sizeof buffer), to - from));
    if (int err = read_at(from_fd, buffer, n, from)) return err;
    if (int err = posix::write_all_at(to_fd, buffer, n, from)) return err;
    from += off_t(n);
  }
  return 0;
}

// Puts the copy's bytes into the file in place. What lies beyond the old end
// is written first, and the old bytes that the new ones overwrite are kept in
// memory, so that a write that fails can be undone: the file is then cut back
// to its old length with its old bytes. Returns 0 or an errno value.
int write_in_place(int copy_fd, int file_fd, bool readable, off_t old_length, off_t new_length) {
  const off_t overlap = std::min(old_length, new_length);
  if (new_length > old_length) {
    if (int err = copy_range(copy_fd, file_fd, old_length, new_length)) {
      (void)!::ftruncate(file_fd, old_length);
      return err;
    }
  }
  std::vector<uint8_t> old_bytes;
  if (readable) {
    old_bytes.resize(size_t(overlap));
    if (int err = read_at(file_fd, old_bytes.data(), old_bytes.size(), 0)) {
      (void)!::ftruncate(file_fd, old_length);
      return err;
    }
  }
  auto undo = [&] {
    if (readable) (void)posix::write_all_at(file_fd, old_bytes.data(), old_bytes.size(), 0);
    (void)!::ftruncate(file_fd, old_length);
  };
  if (int err = copy_range(copy_fd, file_fd, 0, overlap)) {
    undo();
    return err;
  }
  if (new_length < old_length && ::ftruncate(file_fd, new_length) != 0) {
    const int err = errno;
    undo();
    return err;
  }
  return 0;
}

}  // namespace

int followed_path(const char* path, Path& out) {
  Path current{};
  if (!copy_path(path, current)) return ENAMETOOLONG;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.data(), &st) != 0) {
      if (errno != ENOENT) return errno;
      return copy_path(current.data(), out) ? 0 : ENAMETOOLONG;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (!::realpath(current.data(), out.data())) return errno;
      return 0;
    }
    char link[PATH_MAX];
    const ssize_t n = ::readlink(current.data(), link, sizeof link - 1);
    if (n < 0) return errno;
    link[n] = 0;
    if (link[0] == '/') {
      if (!copy_path(link, current)) return ENAMETOOLONG;
    } else {
      Path directory{};
      if (!directory_of(current.data(), directory)) return ENAMETOOLONG;
      const int m = std::snprintf(current.data(), current.size(), "%s/%s", directory.data(), link);
      if (m < 0 || size_t(m) >= current.size()) return ENAMETOOLONG;
    }
  }
  return ELOOP;
}

int FileReplacement::start(const char* path, const ReplaceRules& rules) {
  abandon();
  rules_ = rules;
  Path directory{};
  if (!directory_of(path, directory)) return ENAMETOOLONG;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (*name == 0) return EISDIR;
  const int fd = open_directory(directory.data());
  if (fd < 0) return errno;
  return start_at(fd, name);
}

int FileReplacement::start(int directory, const char* name, const ReplaceRules& rules) {
  abandon();
  rules_ = rules;
  const int fd = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return errno;
  return start_at(fd, name);
}

int FileReplacement::start_at(int directory, const char* name) {
  directory_ = directory;
  name_ = name;
  struct stat old {};
  const bool replacing =
      ::fstatat(directory_, name, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  const mode_t kept = rules_.keep_set_id ? 07777 : 01777;
  mode_ = replacing ? old.st_mode & kept : 0666 & ~rules_.mask.value_or(user_mask());
  device_ = old.st_dev;
  inode_ = old.st_ino;
  // A rename would split a file with other names from them.
  const bool keep = replacing && rules_.keep_identity;
  in_place_ = keep && old.st_nlink > 1;

  copy_directory_ = directory_;
  fd_ = make_copy(directory_, rules_.prefix, copy_name_);
  if (fd_ < 0) {
    const int err = errno;
    // A directory that takes no new file: the file is written in place,
    // from a copy elsewhere.
    if (!keep || (err != EACCES && err != EPERM) || rules_.spare_directory.empty()) {
      close_all();
      return err;
    }
    copy_directory_ = open_directory(rules_.spare_directory.c_str());
    if (copy_directory_ >= 0) fd_ = make_copy(copy_directory_, rules_.prefix, copy_name_);
    if (fd_ < 0) {
      const int spare_err = errno;
      close_all();
      return spare_err;
    }
    in_place_ = true;
  }
  // A new file that cannot have the old one's owner and group would give
  // the file away to whoever replaces it: then it is written in place too.
  if (keep && !in_place_ && ::fchown(fd_, old.st_uid, old.st_gid) != 0) in_place_ = true;
  return 0;
}

int FileReplacement::commit() {
  if (!started()) return EBADF;
  if (in_place_) return put_in_place();
  // The new file takes the name only once its bytes are on the disk; its
  // permission bits are set now that nothing more is written to it.
  int err = ::fchmod(fd_, mode_) == 0 ? 0 : errno;
  if (err == 0 && rules_.sync && ::fsync(fd_) != 0) err = errno;
  if (::close(fd_) != 0 && err == 0) err = errno;
  fd_ = -1;
  if (err == 0 && ::renameat(copy_directory_, copy_name_.c_str(), directory_, name_.c_str()) != 0)
    err = errno;
  if (err == 0) {
    copy_name_.clear();
    if (rules_.sync) {
      const int dir = ::openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
    }
  }
  abandon();
  return err;
}

int FileReplacement::put_in_place() {
  // The copy is complete on the disk before the file is touched.
  int err = 0;
  struct stat copy {};
  if ((rules_.sync && ::fsync(fd_) != 0) || ::fstat(fd_, &copy) != 0) err = errno;
  int out = -1;
  bool readable = true;
  if (err == 0) {
    out = ::openat(directory_, name_.c_str(), O_RDWR | O_NOFOLLOW | kOpenFlags);
    if (out < 0 && errno == EACCES) {
      readable = false;
      out = ::openat(directory_, name_.c_str(), O_WRONLY | O_NOFOLLOW | kOpenFlags);
    }
    if (out < 0) err = errno;
  }
  struct stat st {};
  if (err == 0 && (::fstat(out, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != device_ ||
                   st.st_ino != inode_)) {
    err = EACCES;  // not the file that was there when the replacement began
  }
  if (err == 0) err = write_in_place(fd_, out, readable, st.st_size, copy.st_size);
  if (err == 0 && rules_.sync && ::fsync(out) != 0) err = errno;
  // A write by someone without the right to keep them clears the set-ID
  // bits; the file's owner (or the superuser) puts them back. Bits the file
  // may not keep go.
  if (err == 0 && ::fstat(out, &st) == 0 && (st.st_mode & 07777) != mode_)
    (void)::fchmod(out, mode_);
  if (out >= 0 && ::close(out) != 0 && err == 0) err = errno;
  abandon();
  return err;
}

void FileReplacement::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!copy_name_.empty() && copy_directory_ >= 0)
    ::unlinkat(copy_directory_, copy_name_.c_str(), 0);
  copy_name_.clear();
  close_all();
}

void FileReplacement::close_all() {
  if (copy_directory_ >= 0 && copy_directory_ != directory_) ::close(copy_directory_);
  if (directory_ >= 0) ::close(directory_);
  copy_directory_ = -1;
  directory_ = -1;
}

int replace_file(const char* path, std::string_view bytes, const ReplaceRules& rules) {
  FileReplacement replacement;
  if (int err = replacement.start(path, rules)) return err;
  if (int err = posix::write_all(replacement.fd(), bytes.data(), bytes.size())) return err;
  return replacement.commit();
}

}  // namespace brimo::disk
