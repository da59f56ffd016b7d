#pragma once
// The program's end: exit_program gives the screen back and throws
// ProgramExit, which main catches after giving the terminal back.
#include "console/screen.hh"

namespace brimo {

struct ProgramExit {
  int code = 0;
};

[[noreturn]] inline void exit_program(Screen& screen) {
  screen.restore_video();
  throw ProgramExit{0};
}

}  // namespace brimo
