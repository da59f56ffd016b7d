#include "app/emergency_copy.hh"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "codepage/cp437.hh"
#include "posix/write_all.hh"
#include "terminal/terminal_signals.hh"

namespace brimo {

namespace {

// A line built in a caller's buffer without allocating: what a signal
// handler may do. Control bytes of paths show as "?".
class Line {
 public:
  Line(char* out, size_t capacity) : out_(out), capacity_(capacity) {
    if (capacity_ > 0) out_[0] = 0;
  }
  void put(char c) {
    if (length_ + 1 < capacity_) {
      out_[length_++] = c;
      out_[length_] = 0;
    }
  }
  void add(const char* s) {
    while (*s) put(*s++);
  }
  void add_path(const char* s) {
    for (; *s; ++s) put((uint8_t(*s) < 0x20 || *s == 0x7F) ? '?' : *s);
  }
  void add_number(unsigned n) {
    char digits[12];
    int k = 0;
    do {
      digits[k++] = char('0' + n % 10);
      n /= 10;
    } while (n > 0);
    while (k > 0) put(digits[--k]);
  }

 private:
  char* out_;
  size_t capacity_;
  size_t length_ = 0;
};

// Why a place took no copy, in words, or null for an error without them
// (strerror may not be called from a signal handler).
const char* reason(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "read-only file system";
    case ENOSPC:
    case EDQUOT:
      return "disk full";
    case EFBIG:
      return "file too large";
    case ENOENT:
    case ENOTDIR:
      return "no such directory";
    case EEXIST:
      return "every name taken";
    case ENAMETOOLONG:
      return "name too long";
    case EIO:
      return "input/output error";
    default:
      return nullptr;
  }
}

// The text in file form: separators as CR LF. The text is read through
// char_at, whose storage index stays in bounds whatever the buffer's fields
// hold when a crash interrupts a change to them.
int write_text(int fd, const TextBuffer& text) {
  char buffer[4096];
  size_t used = 0;
  const uint16_t length = text.text_length();
  for (uint32_t p = 0; p < length; ++p) {
    const uint8_t c = text.char_at(uint16_t(p));
    if (c == kSeparator) {
      buffer[used++] = '\r';
      buffer[used++] = '\n';
    } else {
      buffer[used++] = char(c);
    }
    if (used + 2 > sizeof buffer) {
      if (int err = posix::write_all(fd, buffer, used)) return err;
      used = 0;
    }
  }
  if (int err = posix::write_all(fd, buffer, used)) return err;
  return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// directory/name, directory/name.1, ...: the path of one attempt.
bool attempt_path(const char* directory, const char* name, int number, char* out, size_t size) {
  Line path(out, size);
  path.add(directory);
  if (directory[0] != 0 && directory[std::strlen(directory) - 1] != '/') path.put('/');
  path.add(name);
  if (number > 0) {
    path.put('.');
    path.add_number(unsigned(number));
  }
  return std::strlen(out) + 1 < size;
}

// The parent directory of a path.
std::string parent_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void EmergencyCopy::set_fallbacks(std::vector<std::string> directories) {
  fallbacks_ = std::move(directories);
}

void EmergencyCopy::prepare(const FileState& files, platform::DosFiles& dos) {
  Places& next = places_[size_t(1 - active_)];
  next = Places{};
  const char* name = reinterpret_cast<const char*>(files.file_name.data());
  std::string base = "BRIMO.SAV";
  std::vector<std::string> directories;
  if (*name != 0) {
    const char* last = name;
    if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) &&
        name[1] == ':')
      last = name + 2;
    for (const char* p = last; *p; ++p) {
      if (*p == '\\' || *p == '/') last = p + 1;
    }
    if (*last != 0) base = codepage::utf8_from_cp437(last) + ".SAV";
    const std::string path = dos.host_path(name);
    if (!path.empty()) directories.push_back(parent_of(path));
  }
  directories.insert(directories.end(), fallbacks_.begin(), fallbacks_.end());

  // Room for ".999" after the name.
  base.resize(std::min(base.size(), next.name.size() - 5));
  std::memcpy(next.name.data(), base.c_str(), base.size() + 1);
  for (const std::string& directory : directories) {
    if (next.count == kMaxPlaces) break;
    // A directory that is gone is kept as given: it is tried, and named
    // when nothing takes the text.
    char real[PATH_MAX];
    if (directory.empty() || directory.size() >= sizeof real) continue;
    if (!::realpath(directory.c_str(), real))
      std::memcpy(real, directory.c_str(), directory.size() + 1);
    bool seen = false;
    for (int i = 0; i < next.count; ++i)
      seen = seen || std::strcmp(next.directories[i].data(), real) == 0;
    if (seen) continue;
    std::memcpy(next.directories[size_t(next.count++)].data(), real, std::strlen(real) + 1);
  }
  active_ = 1 - active_;
}

bool EmergencyCopy::write(const TextBuffer& text, const char* what, char* message,
                          size_t capacity) const {
  const Places& places = places_[size_t(active_)];
  int failures[kMaxPlaces] = {};
  char path[PATH_MAX + NAME_MAX + 8];
  for (int d = 0; d < places.count; ++d) {
    const char* directory = places.directories[size_t(d)].data();
    failures[d] = EEXIST;
    for (int number = 0; number <= kMaxNumber; ++number) {
      if (!attempt_path(directory, places.name.data(), number, path, sizeof path)) {
        failures[d] = ENAMETOOLONG;
        break;
      }
      // A new file only: an older copy, or a link planted under the name,
      // is never written through. Not the disk's replacement, which
      // allocates: this runs in a signal handler.
      const int fd =
          ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        failures[d] = errno;
        break;
      }
      int err = write_text(fd, text);
      if (::close(fd) != 0 && err == 0) err = errno;
      if (err == 0) {
        Line line(message, capacity);
        line.add(what);
        line.add("the unsaved text was written to ");
        line.add_path(path);
        return true;
      }
      ::unlink(path);
      failures[d] = err;
      break;
    }
  }
  Line line(message, capacity);
  line.add(what);
  if (places.count == 0) {
    line.add("the unsaved text could not be saved: there was no directory to put it in");
    return false;
  }
  line.add("the unsaved text could not be saved anywhere; tried ");
  for (int d = 0; d < places.count; ++d) {
    if (d > 0) line.add(", ");
    attempt_path(places.directories[size_t(d)].data(), places.name.data(), 0, path, sizeof path);
    line.add_path(path);
    line.add(" (");
    if (const char* words = reason(failures[d])) {
      line.add(words);
    } else {
      line.add("error ");
      line.add_number(unsigned(failures[d]));
    }
    line.put(')');
  }
  return false;
}

std::string write_emergency_copy(const EmergencyCopy& copy, const TextBuffer& text) {
  char message[2048];
  copy.write(text, "brimo: ", message, sizeof message);
  return message;
}

namespace {

std::atomic<const EmergencyCopy*> crash_copy{nullptr};
std::atomic<const TextBuffer*> crash_text{nullptr};

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "a signal";
  }
}

// Runs in the crash's signal handler.
size_t copy_on_crash(int sig, char* message, size_t capacity) {
  const EmergencyCopy* copy = crash_copy.load();
  const TextBuffer* text = crash_text.load();
  if (!copy || !text || !text->modified || capacity == 0) return 0;
  char what[64];
  Line prefix(what, sizeof what);
  prefix.add("brimo crashed (");
  prefix.add(signal_name(sig));
  prefix.add("); ");
  copy->write(*text, what, message, capacity);
  return std::strlen(message);
}

}  // namespace

void keep_text_on_crash(const EmergencyCopy* copy, const TextBuffer* text) {
  crash_text = nullptr;
  crash_copy = copy;
  crash_text = text;
  terminal::set_crash_action(copy && text ? copy_on_crash : nullptr);
}

}  // namespace brimo
