#pragma once
// What the program needs of the process's limits to run at all: room on the
// stack for the terminal library (reading a terminal description takes some
// 75 KB of it) and for the program's own work, and file descriptors to spare
// for the files it opens. Below them it says which limit is too small rather
// than fail at random.
#include <cstddef>
#include <string>

namespace brimo::terminal {

// The stack the program needs beyond what it uses when it asks.
inline constexpr size_t kStackNeeded = size_t{112} * 1024;
// The file descriptors it needs to spare: a file being saved with its
// directory, the file it replaces, the settings, a terminal description.
inline constexpr int kDescriptorsNeeded = 8;

struct ProcessRoom {
  size_t stack_left;   // bytes of stack left below the caller (SIZE_MAX: no limit)
  size_t stack_limit;  // the soft limit (SIZE_MAX: none)
  long descriptors_limit;
  long descriptors_open;
};

// The room the process has now.
ProcessRoom process_room();

// Why the program cannot run in that room, or empty.
std::string limits_problem(const ProcessRoom& room);

}  // namespace brimo::terminal
