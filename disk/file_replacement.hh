#pragma once
// A file put in place whole: the one way the program replaces a file on the
// disk (a saved source, the settings, brimoc's images and traces). The new
// bytes go to a file of their own beside the old one, which takes the name
// by a rename once it is complete, so a reader, or a crash, finds the old
// file or the new one and never a mix; any failure on the way leaves the old
// file as it was and removes the new one.
//
// Where a rename would change the file in a way the user did not ask for (a
// file with other hard links, one whose owner or group the program may not
// give the new file, one in a directory the program may not write), the new
// bytes are written into the old file in place instead, in an order that
// leaves it whole when a write fails.
#include <sys/types.h>

#include <array>
#include <climits>
#include <optional>
#include <string>
#include <string_view>

namespace brimo::disk {

using Path = std::array<char, PATH_MAX>;

struct ReplaceRules {
  // The new file's name, in the old one's directory, begins so.
  const char* prefix = ".brimo-";
  // The file stays the file it was: its owner and group, and its other hard
  // links (written in place where a rename would lose them). Otherwise the
  // new file is the program's own and the name alone is replaced.
  bool keep_identity = true;
  // The set-user-ID and set-group-ID bits of the old file are kept; otherwise
  // the file never has them afterwards.
  bool keep_set_id = true;
  // The new bytes are on the disk before the file takes the name.
  bool sync = true;
  // Where the copy of a file written in place goes when the file's own
  // directory takes no new file; empty: such a file cannot be replaced.
  std::string spare_directory;
  // The user's mask, which a new file's permission bits follow; nothing: the
  // process's mask when the replacement starts.
  std::optional<mode_t> mask;
};

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts replacing the file at `path` (a symbolic link there is replaced
  // itself: see followed_path). A file that is there keeps its permission
  // bits; a new one gets those the user's mask allows. Returns 0 or an errno
  // value.
  int start(const char* path, const ReplaceRules& rules);
  // The same for the entry `name` of the directory open as `directory`,
  // which the caller keeps.
  int start(int directory, const char* name, const ReplaceRules& rules);

  bool started() const { return fd_ >= 0; }
  // Where the new bytes go.
  int fd() const { return fd_; }
  // The new file takes the name, or its bytes go into the old file. Returns
  // 0 or an errno value; either way the replacement is over.
  int commit();
  // The old file stays as it was, and the new one goes.
  void abandon();

 private:
  int start_at(int directory, const char* name);
  int put_in_place();
  void close_all();

  ReplaceRules rules_;
  int directory_ = -1;       // the old file's directory
  int copy_directory_ = -1;  // where the new file is: that directory, or the spare one
  int fd_ = -1;
  std::string name_;
  std::string copy_name_;
  bool in_place_ = false;
  mode_t mode_ = 0;   // the permission bits the file ends up with
  dev_t device_ = 0;  // the old file, so that the one written in place is the same
  ino_t inode_ = 0;
};

// The file a path stands for, symbolic links followed: the real path of an
// existing file, or, at the end of a link that points to nothing, the path
// the link names, where a replacement creates the file. Returns 0 or an
// errno value.
int followed_path(const char* path, Path& out);

// Puts the bytes in place of the file at `path` (see FileReplacement).
// Returns 0 or an errno value.
int replace_file(const char* path, std::string_view bytes, const ReplaceRules& rules);

}  // namespace brimo::disk
