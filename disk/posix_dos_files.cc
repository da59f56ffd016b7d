#include "disk/posix_dos_files.hh"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "codepage/case_pairs.hh"
#include "codepage/cp437.hh"

namespace brimo::disk {

uint16_t dos_error_from_errno(int err) {
  switch (err) {
    case ENOENT:
      return platform::dos_error::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return platform::dos_error::PathNotFound;
    case EMFILE:
    case ENFILE:
      return platform::dos_error::NoHandles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
    case ENXIO:   // a FIFO or socket that nothing serves
    case EAGAIN:  // a file another program holds a lease on
      return platform::dos_error::AccessDenied;
    case EBADF:
      return platform::dos_error::InvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return platform::dos_error::DiskFull;
    default:
      return platform::dos_error::GeneralFailure;
  }
}

namespace {

using Path = std::array<char, PATH_MAX>;

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// Opens without waiting: a FIFO or device that slipped past the check before
// the open must not hold the program.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Case-insensitive equality as DOS sees letters in code page 437. `entry` is
// a name as the disk holds it (UTF-8); one that is not all code-page
// characters matches only exactly, which the caller has tried already.
bool same_name(const char* entry, const char* part, size_t part_length) {
  std::string inside;
  if (!codepage::cp437_from_utf8(entry, inside)) return false;
  if (inside.size() != part_length) return false;
  for (size_t i = 0; i < part_length; ++i) {
    if (codepage::cp437_upper(uint8_t(inside[i])) != codepage::cp437_upper(uint8_t(part[i])))
      return false;
  }
  return true;
}

// Appends "/" and the component to the path; false when it does not fit.
bool append(Path& path, size_t& length, const char* part, size_t n) {
  bool need_slash = length == 0 || path[length - 1] != '/';
  if (length + (need_slash ? 1 : 0) + n + 1 > path.size()) return false;
  if (need_slash) path[length++] = '/';
  std::memcpy(path.data() + length, part, n);
  length += n;
  path[length] = 0;
  return true;
}

// Finds the entry of the directory that matches the component (code page
// 437) whatever its case; several such entries are told apart by byte order,
// so the choice never depends on the directory's order. Returns 0 when found,
// else an errno value (ENOENT: no such entry).
int find_any_case(const char* directory, const char* part, size_t n, char (&found)[NAME_MAX + 1]) {
  DIR* dir = opendir(directory);
  if (!dir) return errno;
  bool any = false;
  while (dirent* entry = readdir(dir)) {
    const char* candidate = entry->d_name;
    if (std::strcmp(candidate, ".") == 0 || std::strcmp(candidate, "..") == 0) continue;
    if (!same_name(candidate, part, n)) continue;
    if (!any || std::strcmp(candidate, found) < 0) {
      std::strncpy(found, candidate, NAME_MAX);
      found[NAME_MAX] = 0;
      any = true;
    }
  }
  closedir(dir);
  return any ? 0 : ENOENT;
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

bool copy_path(const char* from, Path& to) {
  const size_t n = std::strlen(from);
  if (n + 1 > to.size()) return false;
  std::memcpy(to.data(), from, n + 1);
  return true;
}

// The file a path stands for, symbolic links followed: the real path of an
// existing file, or, at the end of a link that points to nothing, the path
// the link names, where a save creates the file. Returns 0 or an errno value.
int final_target(const char* path, Path& out) {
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

// A new file of our own (mode 0600) in the directory; -1 with errno set.
int make_temp(const char* directory, const char* prefix, Path& out) {
  const int n = std::snprintf(out.data(), out.size(), "%s/%sXXXXXX", directory, prefix);
  if (n < 0 || size_t(n) >= out.size()) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return ::mkostemp(out.data(), O_CLOEXEC);
}

// Writes all count bytes at the offset; 0 or an errno value.
int write_at(int fd, const uint8_t* bytes, size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, bytes, count, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    bytes += n;
    count -= size_t(n);
    offset += n;
  }
  return 0;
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
    if (int err = write_at(to_fd, buffer, n, from)) return err;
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
    if (readable) (void)write_at(file_fd, old_bytes.data(), old_bytes.size(), 0);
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

PosixDosFiles::PosixDosFiles(std::string base_directory, std::string spare_directory)
    : base_(base_directory.empty() ? std::string(".") : std::move(base_directory)),
      spare_(std::move(spare_directory)) {
  if (spare_.empty()) {
    const char* tmpdir = std::getenv("TMPDIR");
    spare_ = tmpdir && *tmpdir ? tmpdir : "/tmp";
  }
  // New files get the permissions the user's mask allows, as any file they create.
  umask_ = ::umask(0);
  ::umask(umask_);
}

PosixDosFiles::~PosixDosFiles() {
  for (auto& file : files_) {
    if (file.use != Use::Free) discard(handle_of(file));
  }
}

uint16_t PosixDosFiles::handle_of(const PosixDosFiles::OpenFile& file) const {
  return uint16_t(kFirstHandle + (&file - files_.data()));
}

PosixDosFiles::OpenFile* PosixDosFiles::free_slot() {
  for (auto& file : files_) {
    if (file.use == Use::Free) return &file;
  }
  return nullptr;
}

PosixDosFiles::OpenFile* PosixDosFiles::slot(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandles) return nullptr;
  OpenFile& file = files_[handle - kFirstHandle];
  return file.use == Use::Free ? nullptr : &file;
}

void PosixDosFiles::interrupted(OpenFile& file) {
  if (!interrupt_check_) return;
  try {
    interrupt_check_();
  } catch (...) {
    discard(handle_of(file));
    throw;
  }
}

PosixDosFiles::Resolved PosixDosFiles::resolve(const char* name, bool for_create, Path& out) {
  const char* p = name;
  if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') p += 2;
  size_t length = 0;
  if (is_separator(*p)) {
    out[length++] = '/';
    out[length] = 0;
  } else {
    if (base_.size() + 1 > out.size()) return {platform::dos_error::PathNotFound};
    std::memcpy(out.data(), base_.c_str(), base_.size() + 1);
    length = base_.size();
  }
  for (;;) {
    while (is_separator(*p)) ++p;
    if (*p == 0) {
      // No file name after the last separator.
      return {for_create ? platform::dos_error::PathNotFound : platform::dos_error::FileNotFound};
    }
    const char* part = p;
    while (*p != 0 && !is_separator(*p)) ++p;
    const size_t n = size_t(p - part);
    const bool last = *p == 0;
    const size_t parent_length = length;
    // The disk holds names in UTF-8.
    const std::string on_disk = codepage::utf8_from_cp437(std::string_view(part, n));
    if (!append(out, length, on_disk.data(), on_disk.size()))
      return {platform::dos_error::PathNotFound};

    // The last component is looked at itself, so that a link to nothing is
    // found as the entry it is; the directories on the way are followed.
    struct stat st {};
    bool exists = (last ? ::lstat(out.data(), &st) : ::stat(out.data(), &st)) == 0;
    if (!exists) {
      int err = errno;
      if (err != ENOENT)
        return {last ? dos_error_from_errno(err) : platform::dos_error::PathNotFound};
      char found[NAME_MAX + 1];
      out[parent_length] = 0;
      int search = find_any_case(out.data(), part, n, found);
      if (search != 0 && search != ENOENT) return {dos_error_from_errno(search)};
      length = parent_length;
      if (search == 0) {
        append(out, length, found, std::strlen(found));
        exists = (last ? ::lstat(out.data(), &st) : ::stat(out.data(), &st)) == 0;
      } else {
        append(out, length, on_disk.data(), on_disk.size());
      }
    }
    if (last) return {0, exists};
    if (!exists || !S_ISDIR(st.st_mode)) return {platform::dos_error::PathNotFound};
  }
}

platform::DosResult PosixDosFiles::open_read(const char* name) {
  OpenFile* file = free_slot();
  if (!file) return {platform::dos_error::NoHandles};
  Resolved where = resolve(name, false, path_);
  if (where.error) return {where.error};
  if (!where.exists) return {platform::dos_error::FileNotFound};
  // Only a regular file is read: a FIFO, a device or a socket could hold the
  // program as long as its other end pleases.
  struct stat st {};
  if (::stat(path_.data(), &st) != 0) return {dos_error_from_errno(errno)};
  if (!S_ISREG(st.st_mode)) return {platform::dos_error::AccessDenied};
  int fd;
  while ((fd = ::open(path_.data(), O_RDONLY | kOpenFlags)) < 0 && errno == EINTR) {
    if (interrupt_check_) interrupt_check_();
  }
  if (fd < 0) return {dos_error_from_errno(errno)};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {platform::dos_error::AccessDenied};
  }
  file->use = Use::Reading;
  file->fd = fd;
  return {0, handle_of(*file)};
}

platform::DosResult PosixDosFiles::read(uint16_t handle, uint8_t* buffer, uint16_t count) {
  OpenFile* file = slot(handle);
  if (!file) return {platform::dos_error::InvalidHandle};
  if (file->use != Use::Reading) return {platform::dos_error::AccessDenied};
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(file->fd, buffer + done, count - done);
    if (n < 0) {
      if (errno == EINTR) {
        interrupted(*file);
        continue;
      }
      return {dos_error_from_errno(errno)};
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return {0, uint16_t(done)};
}

platform::DosResult PosixDosFiles::create(const char* name) {
  OpenFile* file = free_slot();
  if (!file) return {platform::dos_error::NoHandles};
  Resolved where = resolve(name, true, path_);
  if (where.error) return {where.error};
  // A name with nothing before its extension (".BAS", what a cleared name
  // field holds) is no file name under DOS; here it would make a hidden file
  // that the user could not find again.
  const char* last = std::strrchr(path_.data(), '/');
  if (!where.exists && (last ? last[1] : path_[0]) == '.')
    return {platform::dos_error::PathNotFound};

  // Through a symbolic link the file it names is written, not the link; a
  // link to nothing gets its file.
  if (int err = final_target(path_.data(), file->target)) return {dos_error_from_errno(err)};
  struct stat old {};
  bool replacing = false;
  if (::stat(file->target.data(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) return {platform::dos_error::AccessDenied};
    // A file the user may not write stays as it is, as DOS keeps a read-only file.
    if (::access(file->target.data(), W_OK) != 0) return {platform::dos_error::AccessDenied};
    replacing = true;
  } else if (errno != ENOENT) {
    return {dos_error_from_errno(errno)};
  }

  // The new text goes to a copy beside the file. A rename of the copy would
  // split a file with other names from them, so such a file is written in
  // place, from a copy elsewhere when its directory takes no new file.
  bool in_place = replacing && old.st_nlink > 1;
  Path directory{};
  if (!directory_of(file->target.data(), directory)) return {platform::dos_error::PathNotFound};
  int fd = make_temp(directory.data(), ".brimo-save-", file->temp);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return {platform::dos_error::PathNotFound};  // a link into nowhere
    if (!replacing || (err != EACCES && err != EPERM)) return {dos_error_from_errno(err)};
    fd = make_temp(spare_.c_str(), "brimo-save-", file->temp);
    if (fd < 0) return {dos_error_from_errno(errno)};
    in_place = true;
  }
  // A copy that cannot have the file's owner and group would give the file
  // away to whoever saves it: then it is written in place too.
  if (replacing && !in_place && ::fchown(fd, old.st_uid, old.st_gid) != 0) in_place = true;

  file->use = Use::Replacing;
  file->fd = fd;
  file->in_place = in_place;
  file->mode = replacing ? old.st_mode & 07777 : 0666 & ~umask_;
  file->device = old.st_dev;
  file->inode = old.st_ino;
  return {0, handle_of(*file)};
}

platform::DosResult PosixDosFiles::write(uint16_t handle, const uint8_t* buffer, uint16_t count) {
  OpenFile* file = slot(handle);
  if (!file) return {platform::dos_error::InvalidHandle};
  if (file->use == Use::Reading) return {platform::dos_error::AccessDenied};
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(file->fd, buffer + done, count - done);
    if (n < 0) {
      if (errno == EINTR) {
        interrupted(*file);
        continue;
      }
      // A full disk (or a file size limit) takes fewer bytes, as on DOS.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
      return {dos_error_from_errno(errno)};
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return {0, uint16_t(done)};
}

platform::DosResult PosixDosFiles::close(uint16_t handle) {
  OpenFile* file = slot(handle);
  if (!file) return {platform::dos_error::InvalidHandle};
  const int fd = file->fd;
  const Use use = file->use;
  file->use = Use::Free;
  file->fd = -1;
  if (use == Use::Reading) {
    ::close(fd);
    return {};
  }
  int err = 0;
  if (!file->in_place) {
    // The copy takes the file's place only once its bytes are on the disk;
    // its permission bits are set now that nothing more is written to it.
    (void)::fchmod(fd, file->mode);
    if (::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(file->temp.data(), file->target.data()) != 0) err = errno;
    if (err != 0) {
      ::unlink(file->temp.data());
      return {dos_error_from_errno(err)};
    }
    Path directory{};
    if (directory_of(file->target.data(), directory)) {
      int dir = ::open(directory.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
    }
    return {};
  }

  // In place: the copy is complete on the disk before the file is touched.
  struct stat copy {};
  if (::fsync(fd) != 0 || ::fstat(fd, &copy) != 0) err = errno;
  int out = -1;
  bool readable = true;
  if (err == 0) {
    out = ::open(file->target.data(), O_RDWR | O_NOFOLLOW | kOpenFlags);
    if (out < 0 && errno == EACCES) {
      readable = false;
      out = ::open(file->target.data(), O_WRONLY | O_NOFOLLOW | kOpenFlags);
    }
    if (out < 0) err = errno;
  }
  struct stat st {};
  if (err == 0 && (::fstat(out, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != file->device ||
                   st.st_ino != file->inode)) {
    err = EACCES;  // not the file that was there when the save began
  }
  if (err == 0) err = write_in_place(fd, out, readable, st.st_size, copy.st_size);
  if (err == 0 && ::fsync(out) != 0) err = errno;
  // A write by someone without the right to keep them clears the set-ID
  // bits; the file's owner (or the superuser) puts them back.
  if (err == 0 && ::fstat(out, &st) == 0 && (st.st_mode & 07777) != file->mode)
    (void)::fchmod(out, file->mode);
  if (out >= 0 && ::close(out) != 0 && err == 0) err = errno;
  ::close(fd);
  ::unlink(file->temp.data());
  return err == 0 ? platform::DosResult{} : platform::DosResult{dos_error_from_errno(err)};
}

platform::DosResult PosixDosFiles::discard(uint16_t handle) {
  OpenFile* file = slot(handle);
  if (!file) return {platform::dos_error::InvalidHandle};
  ::close(file->fd);
  if (file->use == Use::Replacing) ::unlink(file->temp.data());
  file->use = Use::Free;
  file->fd = -1;
  return {};
}

std::string PosixDosFiles::host_path(const char* name) {
  Path path{};
  Resolved where = resolve(name, true, path);
  return where.error ? std::string() : std::string(path.data());
}

platform::DosResult PosixDosFiles::change_directory(const char* name) {
  // Separators at the end name the same directory; a name of nothing but a
  // drive prefix and separators is the root.
  Path trimmed{};
  size_t n = std::strlen(name);
  if (n + 1 > trimmed.size()) return {platform::dos_error::PathNotFound};
  std::memcpy(trimmed.data(), name, n + 1);
  const size_t prefix = n >= 2 && trimmed[1] == ':' ? 2 : 0;
  bool root = false;
  while (n > prefix && is_separator(trimmed[n - 1])) {
    trimmed[--n] = 0;
    root = true;
  }
  if (n == prefix) {
    if (root) base_.assign(1, '/');
    return {};
  }
  Resolved where = resolve(trimmed.data(), false, path_);
  if (where.error == platform::dos_error::AccessDenied) return {platform::dos_error::AccessDenied};
  if (where.error || !where.exists) return {platform::dos_error::PathNotFound};
  struct stat st {};
  if (::stat(path_.data(), &st) != 0 || !S_ISDIR(st.st_mode))
    return {platform::dos_error::PathNotFound};
  if (::access(path_.data(), X_OK) != 0) return {platform::dos_error::AccessDenied};
  base_ = path_.data();
  return {};
}

}  // namespace brimo::disk
