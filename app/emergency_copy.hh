#pragma once
// When the program is ended from outside (the terminal hung up, a TERM) or
// crashes with unsaved changes, the text is written in file form (line ends
// as CR LF) to an emergency copy: beside the current file, named like it with
// ".SAV" added (PROG.BAS.SAV, or BRIMO.SAV for a text without a name), else
// in the host's fallback directories in turn (the working directory, the
// home directory, the directory for temporary files). A copy never replaces
// a file: when the name is taken, ".1", ".2", ... are added; it is created
// as a new file that only its owner may read, and never through a link.
//
// A crash writes the copy from the signal handler, so everything that
// writing needs is prepared beforehand: `prepare` runs whenever the current
// file name may have changed, and `write` makes no call that a signal
// handler may not make.
#include <sys/types.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

#include "console/file_state.hh"
#include "editor/text_buffer.hh"
#include "platform/dos_files.hh"

namespace brimo {

class EmergencyCopy {
 public:
  // The directories tried after the one beside the file, in order.
  void set_fallbacks(std::vector<std::string> directories);
  // Takes the current file name: where its copy goes and what it is called.
  void prepare(const FileState& files, platform::DosFiles& dos);

  // Writes the text into the first place that takes it and puts a line for
  // the user into `message` (UTF-8, no control bytes, at most capacity - 1
  // bytes and a NUL): the path written, or that no place could take the text
  // and where it was tried. `what` begins the line ("brimo: " or the crash
  // it follows). Returns whether a copy was written. Async-signal-safe.
  bool write(const TextBuffer& text, const char* what, char* message, size_t capacity) const;

  static constexpr int kMaxPlaces = 5;
  static constexpr int kMaxNumber = 999;  // PROG.BAS.SAV.999 is the last one tried

 private:
  struct Places {
    std::array<char, NAME_MAX + 1> name{};
    std::array<std::array<char, PATH_MAX>, kMaxPlaces> directories{};
    int count = 0;
  };
  std::vector<std::string> fallbacks_;
  // Two sets, so that a crash while one is being prepared finds the other whole.
  std::array<Places, 2> places_{};
  volatile sig_atomic_t active_ = 0;
};

// Writes the copy for the program's normal end by a signal; returns the line
// to show on the console.
std::string write_emergency_copy(const EmergencyCopy& copy, const TextBuffer& text);

// From now on a crash writes the copy of this text (when it has unsaved
// changes) before the terminal is given back; the next call, or one with
// nulls, replaces it.
void keep_text_on_crash(const EmergencyCopy* copy, const TextBuffer* text);

}  // namespace brimo
