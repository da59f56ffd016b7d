#pragma once
// Stepping through the program on the simulated module, as the editor shows
// it: a session begins with a stepping key, a halt at a breakpoint or a
// fault, and shows the statement the program runs next on its line (the
// cursor put there at each halt), why it is held on the menu line and the
// variables in the pane. Editing the text makes the session stale: nothing
// is marked then, since the lines may no longer be the program's, and the
// keys that step start afresh. A plain Alt-R without breakpoints ends it.
//
// The keys: F7 step into, F8 step over, Shift-F8 step out, F4 run to the
// cursor's line, F9 go on, F6 pause, F5 the speed, Ctrl-F8 a breakpoint on
// the cursor's line, Ctrl-F2 reset; each also as an Alt letter for
// terminals that keep function keys for themselves.
#include <cstdint>
#include <optional>

#include "editor/stepping.hh"
#include "image/compile_result.hh"
#include "platform/module_board.hh"
#include "windows/variables_pane.hh"

namespace brimo {

struct Program;

class SteppingSession final : public SteppingSource {
 public:
  explicit SteppingSession(Program& program) : program_(program) {}

  void describe(Stepping& stepping) override;
  void draw_pane(Screen& screen, const PaneArea& area) override;

  // Whether the editor must hear of the module at once: a stop it has not
  // shown, or, in a session, anything the pane or the mark show changed.
  bool news();
  // Shows where the module is held or stopped, if it is: the session on,
  // the cursor on the statement's line (unless the text has changed since
  // the download).
  void show_stop();
  // Whether the text has changed since the program on the module was
  // compiled from it.
  bool stale() const;
  // The board's breakpoints for the editor's breakpoints, by the map of a
  // compile of the text.
  void set_breakpoints(const SourceMap& source);

 private:
  // What the pane and the mark show of the board.
  struct Picture {
    platform::BoardState state{};
    platform::BoardHalt halt{};
    uint32_t halts = 0;
    uint32_t program = 0;
    uint16_t pc = 0;
    uint16_t busy_address = 0;
    platform::BoardSpeed speed{};
    ModuleRam ram{};
    std::array<uint16_t, platform::kBoardGosubDepth> returns{};
    uint8_t return_count = 0;
    bool stale = false;
    friend bool operator==(const Picture&, const Picture&) = default;
  };
  Picture picture(const platform::BoardView& view) const;

  Program& program_;
  Picture shown_;
  // The RAM at the last stop shown and at the one before it.
  std::optional<ModuleRam> at_stop_;
  std::optional<ModuleRam> before_stop_;
};

// The stepping keys' commands.
void step_into_command(Program& program);
void step_over_command(Program& program);
void step_out_command(Program& program);
void run_to_cursor_command(Program& program);
void go_on_command(Program& program);
void pause_command(Program& program);
void speed_command(Program& program);
void breakpoint_command(Program& program);
void reset_command(Program& program);

}  // namespace brimo
