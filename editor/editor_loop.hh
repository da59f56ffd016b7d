#pragma once
// The program's main loop: each pass brings the view to the cursor, ages the
// selection, redraws when no key is waiting, reads one key and runs its command.
#include <span>

#include "console/console.hh"
#include "console/dispatch_table.hh"
#include "console/file_state.hh"
#include "console/key_code.hh"
#include "editor/editor.hh"

namespace brimo {

// The program's global commands (run, Pot tool, load, save, quit), which the
// application supplies: the loop hands them every key that the editor's own
// tables do not bind, and asks for Alt-L to load the file named at startup.
class GlobalCommands {
 public:
  // Runs the command bound to the key; false when none is.
  virtual bool run(KeyCode code) = 0;
  // Whether a command is bound to the key.
  virtual bool binds(KeyCode code) const = 0;

 protected:
  ~GlobalCommands() = default;
};

// Global commands as a DispatchTable of handlers that all take one context.
template <class Context>
class GlobalKeyTable final : public GlobalCommands {
 public:
  using Command = void (*)(Context&);
  GlobalKeyTable(Context& context, std::span<const DispatchEntry<Command>> table)
      : context_(context), table_(table) {}

  bool run(KeyCode code) override {
    const Command* command = dispatch(code, table_);
    if (!command) return false;
    (*command)(context_);
    return true;
  }
  bool binds(KeyCode code) const override { return dispatch(code, table_) != nullptr; }

 private:
  Context& context_;
  std::span<const DispatchEntry<Command>> table_;
};

// Never returns: the program ends through exit_program (ProgramExit).
[[noreturn]] void editor_loop(Console& console, Editor& editor, FileState& files,
                              GlobalCommands& global_commands);
// The loop with no global commands at all.
[[noreturn]] void editor_loop(Console& console, Editor& editor, FileState& files);

}  // namespace brimo
