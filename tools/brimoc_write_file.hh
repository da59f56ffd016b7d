#pragma once
// Writing an output file whole or not at all, through the disk's one
// replacement: the bytes go to a new file beside it, which takes the name
// only once it is complete on the disk. A write that fails (a full disk, a
// file size limit) removes the new file and leaves the old one as it was.
// Through a symbolic link the file it names is written; a file keeps its
// owner, group and other hard links, but never the set-user-ID or
// set-group-ID bits of what it replaces: an image is no program of the
// host's. A name that stands for something other than a file or a
// directory (a terminal, a pipe, /dev/null) takes the bytes directly.
#include <string>
#include <string_view>

namespace brimo::brimoc {

// Returns true, or false with the reason (strerror's words) in `problem`.
bool write_file_atomically(const std::string& path, std::string_view bytes, std::string& problem);

}  // namespace brimo::brimoc
