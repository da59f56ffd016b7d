#include "disk/posix_dos_files.hh"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

char fold(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Case-insensitive equality as DOS sees letters.
bool same_name(const char* a, const char* b, size_t b_length) {
  size_t i = 0;
  for (; i < b_length; ++i) {
    if (a[i] == 0 || fold(a[i]) != fold(b[i])) return false;
  }
  return a[i] == 0;
}

// Appends "/" and the component to the path; false when it does not fit.
bool append(std::array<char, PATH_MAX>& path, size_t& length, const char* part, size_t n) {
  bool need_slash = length == 0 || path[length - 1] != '/';
  if (length + (need_slash ? 1 : 0) + n + 1 > path.size()) return false;
  if (need_slash) path[length++] = '/';
  std::memcpy(path.data() + length, part, n);
  length += n;
  path[length] = 0;
  return true;
}

// Finds the entry of the directory that matches the component whatever its
// case; several such entries are told apart by byte order, so the choice never
// depends on the directory's order. Returns 0 when found, else an errno value
// (ENOENT: no such entry).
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
bool directory_of(const char* path, std::array<char, PATH_MAX>& out) {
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

}  // namespace

PosixDosFiles::PosixDosFiles(std::string base_directory)
    : base_(base_directory.empty() ? std::string(".") : std::move(base_directory)) {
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
    size_t n = size_t(p - part);
    bool last = *p == 0;
    size_t parent_length = length;
    if (!append(out, length, part, n)) return {platform::dos_error::PathNotFound};

    struct stat st {};
    bool exists = ::stat(out.data(), &st) == 0;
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
        exists = ::stat(out.data(), &st) == 0;
      } else {
        append(out, length, part, n);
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
  int fd = ::open(path_.data(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {dos_error_from_errno(errno)};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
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
      if (errno == EINTR) continue;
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

  mode_t mode = 0666 & ~umask_;
  struct stat old {};
  bool replacing = false;
  if (where.exists) {
    if (::stat(path_.data(), &old) != 0) return {dos_error_from_errno(errno)};
    if (S_ISDIR(old.st_mode)) return {platform::dos_error::AccessDenied};
    if (!S_ISREG(old.st_mode)) {
      // A device takes the bytes directly; there is no old file to keep.
      int fd = ::open(path_.data(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) return {dos_error_from_errno(errno)};
      file->use = Use::Device;
      file->fd = fd;
      return {0, handle_of(*file)};
    }
    // A file the user may not write stays as it is, as DOS keeps a read-only file.
    if (::access(path_.data(), W_OK) != 0) return {platform::dos_error::AccessDenied};
    mode = old.st_mode & 07777;
    replacing = true;
  }

  // Through a symbolic link the file it names is replaced, not the link.
  if (!replacing || !::realpath(path_.data(), file->target.data())) {
    std::memcpy(file->target.data(), path_.data(), std::strlen(path_.data()) + 1);
  }
  Path directory{};
  if (!directory_of(file->target.data(), directory)) return {platform::dos_error::PathNotFound};
  int n = std::snprintf(file->temp.data(), file->temp.size(), "%s/.brimo-save-XXXXXX",
                        directory.data());
  if (n < 0 || size_t(n) >= file->temp.size()) return {platform::dos_error::PathNotFound};

  int fd = ::mkostemp(file->temp.data(), O_CLOEXEC);
  if (fd < 0) return {dos_error_from_errno(errno)};
  ::fchmod(fd, mode);
  if (replacing) (void)!::fchown(fd, old.st_uid, old.st_gid);
  file->use = Use::Replacing;
  file->fd = fd;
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
      if (errno == EINTR) continue;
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
  int fd = file->fd;
  Use use = file->use;
  file->use = Use::Free;
  file->fd = -1;
  if (use == Use::Reading) {
    ::close(fd);
    return {};
  }
  if (use == Use::Device) {
    return ::close(fd) == 0 ? platform::DosResult{}
                            : platform::DosResult{dos_error_from_errno(errno)};
  }
  // The new file goes in place of the name only once its bytes are on the disk.
  int err = 0;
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

platform::DosResult PosixDosFiles::discard(uint16_t handle) {
  OpenFile* file = slot(handle);
  if (!file) return {platform::dos_error::InvalidHandle};
  ::close(file->fd);
  if (file->use == Use::Replacing) ::unlink(file->temp.data());
  file->use = Use::Free;
  file->fd = -1;
  return {};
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
    if (root) base_ = "/";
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
