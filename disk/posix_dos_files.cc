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
#include "posix/write_all.hh"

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
  Path target{};
  if (int err = followed_path(path_.data(), target)) return {dos_error_from_errno(err)};
  struct stat old {};
  if (::stat(target.data(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) return {platform::dos_error::AccessDenied};
    // A file the user may not write stays as it is, as DOS keeps a read-only file.
    if (::access(target.data(), W_OK) != 0) return {platform::dos_error::AccessDenied};
  } else if (errno != ENOENT) {
    return {dos_error_from_errno(errno)};
  }
  ReplaceRules rules;
  rules.prefix = ".brimo-save-";
  rules.spare_directory = spare_;
  rules.mask = umask_;
  if (int err = file->replacement.start(target.data(), rules)) {
    if (err == ENOENT) return {platform::dos_error::PathNotFound};  // a link into nowhere
    return {dos_error_from_errno(err)};
  }
  file->use = Use::Replacing;
  return {0, handle_of(*file)};
}

platform::DosResult PosixDosFiles::write(uint16_t handle, const uint8_t* buffer, uint16_t count) {
  OpenFile* file = slot(handle);
  if (!file) return {platform::dos_error::InvalidHandle};
  if (file->use == Use::Reading) return {platform::dos_error::AccessDenied};
  size_t done = 0;
  const int err =
      posix::write_all(file->replacement.fd(), buffer, count, done, [&] { interrupted(*file); });
  // A full disk (or a file size limit) takes fewer bytes, as on DOS.
  if (err != 0 && err != ENOSPC && err != EDQUOT && err != EFBIG)
    return {dos_error_from_errno(err)};
  return {0, uint16_t(done)};
}

platform::DosResult PosixDosFiles::close(uint16_t handle) {
  OpenFile* file = slot(handle);
  if (!file) return {platform::dos_error::InvalidHandle};
  const Use use = file->use;
  file->use = Use::Free;
  if (use == Use::Reading) {
    ::close(file->fd);
    file->fd = -1;
    return {};
  }
  const int err = file->replacement.commit();
  return err == 0 ? platform::DosResult{} : platform::DosResult{dos_error_from_errno(err)};
}

platform::DosResult PosixDosFiles::discard(uint16_t handle) {
  OpenFile* file = slot(handle);
  if (!file) return {platform::dos_error::InvalidHandle};
  if (file->use == Use::Reading) ::close(file->fd);
  file->replacement.abandon();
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
