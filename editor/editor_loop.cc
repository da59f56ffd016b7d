#include "editor/editor_loop.hh"

#include "editor/editor_keys.hh"
#include "editor/redraw.hh"
#include "editor/typing.hh"

namespace brimo {

namespace {

// Where the next pass begins.
enum class PassEntry {
  // Every command goes on here: the goal column is forgotten.
  RestartPoint,
  // Up and Down go on just after it, so the goal column survives.
  AfterRestartPoint,
};

class NoGlobalCommands final : public GlobalCommands {
 public:
  bool run(KeyCode) override { return false; }
  bool binds(KeyCode) const override { return false; }
};

// Whether the typed character is held back: the keyboard says it may be an
// Alt key the editor binds (Alt-R sent as ò), it came alone (an Alt key is
// pressed on its own; pasted text and typing ahead bring more keys at once),
// and it is not that character typed again right after it was held back.
// Once held, the menu line says so and the same character next types it, so
// none is ever lost unseen.
bool hold_back(KeyCode code, Console& console, Editor& editor,
               const GlobalCommands& global_commands) {
  const uint8_t before = editor.held_back;
  editor.held_back = 0;
  if (!is_printable(code)) return false;
  const platform::RawKey alt = console.keyboard().alt_key();
  if (alt.scan == 0 || before == code || console.keyboard().key_waiting()) return false;
  const KeyCode alt_code = make_key_code(0, alt.scan, false);
  if (!dispatch(alt_code, editor_keys()) && !dispatch(alt_code, history_keys()) &&
      !global_commands.binds(alt_code))
    return false;
  editor.held_back = uint8_t(code);
  return true;
}

// Runs the command bound to one key and tells where the loop goes on.
PassEntry run_command(KeyCode code, Console& console, Editor& editor, FileState& files,
                      GlobalCommands& global_commands) {
  if (is_printable(code)) {
    type_char(editor, uint8_t(code));
    return PassEntry::RestartPoint;
  }
  if (auto command = dispatch(code, editor_keys())) {
    (*command)(console, editor);
    return PassEntry::RestartPoint;
  }
  if (auto handler = dispatch(code, movement_keys())) {
    Movement moved = (*handler)(console, editor, editor.state.cursor);
    editor.state.cursor = moved.cursor;
    return moved.keeps_goal_column ? PassEntry::AfterRestartPoint : PassEntry::RestartPoint;
  }
  if (auto command = dispatch(code, history_keys())) {
    (*command)(editor, files);
    return PassEntry::RestartPoint;
  }
  global_commands.run(code);
  return PassEntry::RestartPoint;
}

// The text window of the screen's size, less the stepping pane while a
// session shows it. A screen too small for the frame still gets one text
// cell rather than a window size that wrapped around.
void fit_window(EditorState& state, const Screen& screen, const Stepping& stepping) {
  int width = screen.columns() - 4, height = screen.rows() - 4;
  if (stepping.session) {
    const PaneArea pane = pane_area(screen);
    if (pane.beside) {
      width -= pane.columns;
    } else {
      height -= pane.rows;
    }
  }
  state.window_width = uint16_t(width > 0 ? width : 1);
  state.window_height = uint16_t(height > 0 ? height : 1);
}

// Brackets one command for the edit history, also when the command ends the
// program part-way.
class CommandStep {
 public:
  CommandStep(CommandKind kind, Editor& editor, const FileState& files)
      : editor_(editor), files_(files) {
    editor.history.begin_command(kind, editor.text, editor.state, files.file_name);
  }
  ~CommandStep() { editor_.history.end_command(editor_.text, editor_.state, files_.file_name); }
  CommandStep(const CommandStep&) = delete;
  CommandStep& operator=(const CommandStep&) = delete;

 private:
  Editor& editor_;
  const FileState& files_;
};

// Every command is one step of the edit history (a typed character may join
// the run typed before it).
PassEntry run_key(KeyCode code, Console& console, Editor& editor, FileState& files,
                  GlobalCommands& global_commands) {
  CommandStep step(is_printable(code) ? CommandKind::Typing : CommandKind::Other, editor, files);
  editor.stepping.flash.clear();
  return run_command(code, console, editor, files, global_commands);
}

}  // namespace

void editor_loop(Console& console, Editor& editor, FileState& files,
                 GlobalCommands& global_commands) {
  EditorState& state = editor.state;
  fit_window(state, console.screen, editor.stepping);
  // Until the first redraw the keyboard is not polled: the screen must show
  // before anything typed ahead is handled.
  bool first_pass = true;
  PassEntry entry = PassEntry::RestartPoint;
  // A new screen size is taken at a key wait: the window is fitted to it and
  // the pass runs again, the selection not aged by it. A command that waited
  // for the key (a dialog) is abandoned, and its box goes with the redraw.
  bool resized = false;
  for (;;) {
    if (entry == PassEntry::RestartPoint) state.goal_column_valid = false;
    // A command may have begun or ended a stepping session, which takes
    // part of the text's window or gives it back.
    fit_window(state, console.screen, editor.stepping);
    scroll_to_cursor(editor);
    if (resized) {
      resized = false;
    } else if (state.cursor == state.anchor) {
      state.selection_count = 0;
    } else if (state.selection_count > 0) {
      --state.selection_count;
    }
    std::optional<KeyCode> code;
    try {
      if (!first_pass) code = console.poll_key();
      if (!code) {
        redraw_editor(console, editor);
        first_pass = false;
        if (files.load_at_start) {
          // The file named on the command line is loaded right after the first
          // redraw, by the load command itself, which clears the request. It
          // is where the edit history starts: there is nothing before it to
          // go back to.
          entry = run_command(key::AltL, console, editor, files, global_commands);
          files.load_at_start = false;
          continue;
        }
        // News (the module has stopped) comes as a key of its own, which
        // the global commands show.
        code = console.wait_key_or_news();
      }
    } catch (const ScreenResized&) {
      files.load_at_start = false;
      fit_window(state, console.screen, editor.stepping);
      resized = true;
      continue;
    }
    if (hold_back(*code, console, editor, global_commands)) {
      entry = PassEntry::RestartPoint;
      continue;
    }
    try {
      entry = run_key(*code, console, editor, files, global_commands);
    } catch (const ScreenResized&) {
      fit_window(state, console.screen, editor.stepping);
      entry = PassEntry::RestartPoint;
    }
  }
}

void editor_loop(Console& console, Editor& editor, FileState& files) {
  NoGlobalCommands none;
  editor_loop(console, editor, files, none);
}

}  // namespace brimo
