#include "app/stepping_session.hh"

#include <algorithm>
#include <string>
#include <vector>

#include "app/program.hh"
#include "app/run_command.hh"
#include "editor/breakpoints.hh"

namespace brimo {

namespace {

using platform::BoardHalt;
using platform::BoardSpeed;
using platform::BoardState;
using platform::BoardStep;
using platform::BoardView;

bool running(BoardState s) {
  return s == BoardState::Running || s == BoardState::Sleeping || s == BoardState::Napping ||
         s == BoardState::WaitingSerial;
}

// Where the program is held or stopped: the statement it runs next, the
// one whose time is passing, the one that faulted or the END.
uint16_t held_address(const BoardView& view) {
  if (view.state == BoardState::Stopped) return view.fault_address;
  return view.busy_left_ns > 0 ? view.busy_address : view.pc;
}

const char* speed_words(BoardSpeed speed) {
  switch (speed) {
    case BoardSpeed::RealTime:
      return "in real time";
    case BoardSpeed::Tenth:
      return "at a tenth of its speed";
    case BoardSpeed::Hundredth:
      return "at a hundredth of its speed";
    case BoardSpeed::Fastest:
      return "as fast as it can";
  }
  return "";
}

void flash(Program& program, std::string words) {
  program.editor.stepping.flash = std::move(words);
}

// The board, or nothing after saying that stepping needs it.
platform::ModuleBoard* simulated(Program& program) {
  platform::ModuleBoard* board = program.host.module_board();
  if (!board) flash(program, "Stepping needs the simulated module");
  return board;
}

// Whether the module runs (or holds) the program compiled from the text as
// it stands, so that the keys step through it.
bool stepping_this_text(Program& program, const BoardView& view) {
  const ModuleProgram& on_module = program.desk.program;
  return on_module.downloaded && on_module.from_text && !program.stepping.stale() &&
         (view.state == BoardState::Halted || running(view.state));
}

}  // namespace

bool SteppingSession::stale() const {
  const ModuleProgram& on_module = program_.desk.program;
  return on_module.from_text && program_.editor.text.revision() != on_module.text_revision;
}

void SteppingSession::set_breakpoints(const SourceMap& source) {
  platform::ModuleBoard* board = program_.host.module_board();
  if (!board) return;
  std::vector<uint16_t> bits;
  for (uint16_t line : program_.editor.stepping.breakpoints.lines())
    if (std::optional<StatementPlace> place = source.statement_from_line(line))
      bits.push_back(place->bit.value());
  board->set_breakpoints(bits);
}

SteppingSession::Picture SteppingSession::picture(const BoardView& view) const {
  Picture p;
  p.state = view.state;
  p.halt = view.halt;
  p.halts = view.halts;
  p.program = view.program;
  p.pc = view.pc;
  p.busy_address = view.busy_address;
  p.speed = view.speed;
  p.ram = view.ram;
  p.returns = view.returns;
  p.return_count = view.return_count;
  p.stale = stale();
  return p;
}

void SteppingSession::describe(Stepping& stepping) {
  stepping.here = HereMark{};
  stepping.note.clear();
  stepping.note_role = ColourRole::DialogText;
  platform::ModuleBoard* board = program_.host.module_board();
  if (!board) return;
  const BoardView view = board->view();
  shown_ = picture(view);
  const ModuleProgram& on_module = program_.desk.program;
  const bool marked = on_module.from_text && !shown_.stale;
  const std::optional<uint16_t> line = statement_line(on_module, held_address(view));
  std::string& note = stepping.note;
  switch (view.state) {
    case BoardState::Halted:
      note = "Halted " + halt_text(on_module, view);
      if (marked && line) stepping.here = {HereMark::Kind::Halted, *line};
      break;
    case BoardState::Stopped:
      note = "Stopped: " + stop_text(on_module, view);
      stepping.note_role = ColourRole::ErrorText;
      if (marked && line) stepping.here = {HereMark::Kind::Fault, *line};
      break;
    case BoardState::Ended:
      note = "Ended after " + module_time_text(view.module_ns / 100'000'000) +
             (line ? " at END, line " + std::to_string(*line) : std::string(" at END"));
      if (marked && line) stepping.here = {HereMark::Kind::Halted, *line};
      break;
    case BoardState::WaitingSerial:
      note = "Running, waiting for SERIN input (Alt-M, S)";
      break;
    case BoardState::Running:
    case BoardState::Sleeping:
    case BoardState::Napping:
      note = std::string("Running ") + speed_words(view.speed);
      break;
    case BoardState::NoProgram:
      note = "No program on the module";
      break;
  }
  if (shown_.stale && on_module.from_text) {
    // The lines named may be other lines now: the state, and why no line
    // is marked, in the words that fit.
    std::string state = view.state == BoardState::Stopped
                            ? "Stopped: " + std::string(view.fault_reason)
                            : std::string(view.state == BoardState::Halted ? "Halted" : "Running");
    const int room = program_.console.screen.columns() - 35;
    note = state + "; the text has changed since the download";
    if (int(note.size()) > room) note = state + "; text changed since the download";
    if (int(note.size()) > room) note = state + " (text changed)";
  }
}

void SteppingSession::draw_pane(Screen& screen, const PaneArea& area) {
  platform::ModuleBoard* board = program_.host.module_board();
  if (!board) return;
  const BoardView view = board->view();
  // What changed is marked while the program is held where it last stopped.
  const bool held = view.state == BoardState::Halted || view.state == BoardState::Stopped ||
                    view.state == BoardState::Ended;
  const bool at_last_stop = held && at_stop_ && *at_stop_ == view.ram;
  draw_variables_pane(screen, area, view, program_.desk.program,
                      at_last_stop ? before_stop_ : std::nullopt);
}

bool SteppingSession::news() {
  platform::ModuleBoard* board = program_.host.module_board();
  if (!board) return false;
  const BoardView view = board->view();
  const ModuleDesk& desk = program_.desk;
  if (view.state == BoardState::Stopped && view.program != desk.shown_end) return true;
  if (!program_.editor.stepping.session) return false;
  if (view.state == BoardState::Halted && view.halts != desk.shown_halts) return true;
  if (view.state == BoardState::Ended && view.program != desk.shown_end) return true;
  return picture(view) != shown_;
}

void SteppingSession::show_stop() {
  platform::ModuleBoard* board = program_.host.module_board();
  if (!board) return;
  const BoardView view = board->view();
  ModuleDesk& desk = program_.desk;
  const bool halt = view.state == BoardState::Halted;
  const bool end = view.state == BoardState::Stopped || view.state == BoardState::Ended;
  if (!halt && !end) return;
  const bool is_new = halt ? view.halts != desk.shown_halts : view.program != desk.shown_end;
  desk.shown_halts = view.halts;
  if (end) desk.shown_end = view.program;
  if (view.state == BoardState::Stopped) desk.told_stop = view.program;
  program_.editor.stepping.session = true;
  if (!is_new) return;
  before_stop_ = at_stop_;
  at_stop_ = view.ram;
  if (stale() || !desk.program.from_text) return;
  const std::optional<StatementPlace> place =
      desk.program.source.statement_at(BitAddress(held_address(view)));
  if (!place) return;
  EditorState& state = program_.editor.state;
  state.cursor = state.anchor =
      std::min(place->position.value(), program_.editor.text.text_length());
  state.selection_count = 0;
}

// ---- The keys ----

namespace {

// Steps when the module holds or runs the text's program; otherwise starts
// afresh: compiles, downloads and halts before the first statement.
void step_or_start(Program& program, BoardStep how) {
  platform::ModuleBoard* board = simulated(program);
  if (!board) return;
  if (stepping_this_text(program, board->view())) {
    board->step(how);
    program.stepping.show_stop();
    return;
  }
  start_stepping(program, StartStepping::Halted);
}

}  // namespace

void step_into_command(Program& program) {
  step_or_start(program, BoardStep::Into);
}

void step_over_command(Program& program) {
  step_or_start(program, BoardStep::Over);
}

void step_out_command(Program& program) {
  platform::ModuleBoard* board = simulated(program);
  if (!board) return;
  if (!stepping_this_text(program, board->view())) {
    flash(program, "Not stepping through this text: F7 starts");
    return;
  }
  board->step(BoardStep::Out);
  program.stepping.show_stop();
}

void run_to_cursor_command(Program& program) {
  platform::ModuleBoard* board = simulated(program);
  if (!board) return;
  const uint16_t line = line_of(program.editor.text, program.editor.state.cursor);
  if (!stepping_this_text(program, board->view())) {
    start_stepping(program, StartStepping::ToLine, line);
    return;
  }
  if (std::optional<StatementPlace> place = program.desk.program.source.statement_from_line(line))
    board->run_to(place->bit.value());
  program.stepping.show_stop();
}

void go_on_command(Program& program) {
  platform::ModuleBoard* board = simulated(program);
  if (!board) return;
  const BoardView view = board->view();
  if (!stepping_this_text(program, view)) {
    start_stepping(program, StartStepping::Running);
    return;
  }
  if (view.state != BoardState::Halted) {
    flash(program, "The program runs: F6 pauses it");
    return;
  }
  board->resume();
  program.stepping.show_stop();
}

void pause_command(Program& program) {
  platform::ModuleBoard* board = simulated(program);
  if (!board) return;
  if (!running(board->view().state)) {
    flash(program, "No program runs on the module: F7 starts stepping");
    return;
  }
  board->pause();
  program.stepping.show_stop();
}

void speed_command(Program& program) {
  platform::ModuleBoard* board = simulated(program);
  if (!board) return;
  const BoardSpeed next = BoardSpeed((uint8_t(board->view().speed) + 1) % 4);
  board->set_speed(next);
  flash(program, std::string("The program runs ") + speed_words(next));
}

void breakpoint_command(Program& program) {
  platform::ModuleBoard* board = simulated(program);
  if (!board) return;
  Breakpoints& breakpoints = program.editor.stepping.breakpoints;
  if (!breakpoints.toggle(line_of(program.editor.text, program.editor.state.cursor))) {
    flash(program, "At most " + std::to_string(Breakpoints::kCapacity) + " breakpoints");
    return;
  }
  // The program on the module has them at once, when it is this text's.
  if (program.desk.program.from_text && !program.stepping.stale())
    program.stepping.set_breakpoints(program.desk.program.source);
}

void reset_command(Program& program) {
  platform::ModuleBoard* board = simulated(program);
  if (!board) return;
  const ModuleProgram& on_module = program.desk.program;
  if (on_module.downloaded && on_module.from_text && !program.stepping.stale() && board->reset()) {
    program.stepping.show_stop();
    return;
  }
  start_stepping(program, StartStepping::Halted);
}

}  // namespace brimo
