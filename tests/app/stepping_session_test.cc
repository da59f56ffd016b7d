// Stepping through a program in whole sessions over the simulated board:
// a breakpoint set with Ctrl-F8, Alt-R halting there (the final prompt
// closes by itself), the statement about to run marked on its line and the
// cursor put on it, the variables in the pane with the changed ones marked,
// step into, over and out of a GOSUB, go on to the breakpoint again; a
// fault marked as a stop; editing making the session stale and F7 starting
// afresh; the speed and reset keys; the pane beside a wide screen; a real
// module saying that stepping needs the simulated one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/colour_table.hh"
#include "fixtures/board_rig.hh"

namespace brimo::test {
namespace {

using namespace std::chrono_literals;

// What the editor screen shows of stepping when it waits for a key.
struct Frame {
  std::string note;                      // the menu line between its keys and the title
  std::string here;                      // the text of the row marked as the statement to run
  uint8_t here_attr = 0;                 // the colour of that row's first text cell
  std::vector<std::string> breakpoints;  // the rows marked with a breakpoint
  std::string pane;                      // the pane's rows, one string
  std::string changed;                   // the pane's cells in the changed values' colour
  uint16_t cursor = 0;
};

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first);
}

struct SteppingRig : BoardRig {
  explicit SteppingRig(uint8_t columns = 80) : BoardRig(25, columns) {
    host.keys.on_wait = [this] { frames.push_back({host.keys.pending(), frame()}); };
    host.keys.on_time_passed = [this](std::chrono::nanoseconds) {
      frames.push_back({host.keys.pending(), frame()});
    };
  }
  // Queues the keys of one step; what the screen showed when the key after
  // them was awaited is frame(n) for the n-th step.
  SteppingRig& step(const std::vector<KeyCode>& keys, std::chrono::milliseconds then = 100ms) {
    for (KeyCode k : keys) host.keys.key(k);
    host.keys.pause(then);
    ends.push_back(host.keys.pending());
    return *this;
  }
  void go() {
    total = host.keys.pending();
    run();
  }
  const Frame& after(size_t n) {
    // While its pause heads the queue, or the script has run out after it.
    const size_t left = total - ends[n] + 1;
    const Frame* last = nullptr;
    for (const auto& [pending, f] : frames)
      if (pending == left || (left == 1 && pending == 0)) last = &f;
    static const Frame none;
    EXPECT_TRUE(last) << "no wait after step " << n;
    return last ? *last : none;
  }

  Frame frame() {
    Frame f;
    const Screen& screen = console().screen;
    const std::string menu = host.screen.row_text(1);
    f.note = trimmed(menu.substr(20, menu.size() - 20 - 14));
    const PaneArea pane = pane_area(screen);
    const bool below = program->editor.stepping.session && !pane.beside;
    const uint8_t last_row = below ? pane.row : uint8_t(screen.rows() - 1);
    const int width = program->editor.state.window_width;
    for (int r = 3; r < last_row; ++r) {
      const std::string text = trimmed(host.screen.text(r, 2, width));
      const uint8_t mark = host.screen.at(r, 1).ch;
      if (mark == kHereGlyph) {
        f.here = text;
        const size_t first = host.screen.row_text(r).find_first_not_of(' ', 2);
        f.here_attr = host.screen.at(r, int(first)).attr;
      }
      if (mark == kBreakpointGlyph) f.breakpoints.push_back(text);
    }
    if (program->editor.stepping.session) {
      const PaneArea area = pane_area(screen);
      const uint8_t changed = screen.stepping().attr(StepRole::PaneChanged);
      for (int r = area.row; r < area.row + area.rows; ++r) {
        f.pane += host.screen.text(r, area.col.value(), area.columns) + "\n";
        for (int c = area.col.value(); c < area.col.value() + area.columns; ++c)
          if (host.screen.at(r, c).attr == changed) f.changed += char(host.screen.at(r, c).ch);
      }
    }
    f.cursor = program->editor.state.cursor;
    return f;
  }

  std::vector<std::pair<size_t, Frame>> frames;
  std::vector<size_t> ends;
  size_t total = 0;
};

constexpr const char* kProgram =
    "SYMBOL total = W1\r"
    "again:\r"
    "GOSUB add\r"
    "B0 = B0 + 1\r"
    "IF B0 < 3 THEN again\r"
    "END\r"
    "add:\r"
    "total = total + 10\r"
    "RETURN";

TEST(SteppingSession, ABreakpointAltRAndTheSteppingKeys) {
  SteppingRig rig;
  rig.host.keys.type(kProgram);
  rig.step({key::CtrlPgUp, key::Down, key::Down, key::CtrlF8})  // 0: a breakpoint on line 3
      .step({key::AltR}, 1s)                                    // 1: halts there
      .step({key::F8})                                          // 2: over the GOSUB
      .step({key::F7})                                          // 3: the IF
      .step({key::F7})                                          // 4: back to the GOSUB
      .step({key::F7})                                          // 5: into the subroutine
      .step({key::ShiftF8})                                     // 6: out to the line after
      .step({key::F9}, 300ms)                                   // 7: to the breakpoint again
      .step({key::F9}, 300ms);                                  // 8: and again
  rig.go();
  const uint8_t here = rig.console().screen.stepping().attr(StepRole::HereLine);

  const Frame& set = rig.after(0);
  EXPECT_EQ(set.breakpoints, std::vector<std::string>{"GOSUB add"});
  EXPECT_EQ(set.note, "");  // no session yet: the menu line as ever
  EXPECT_EQ(set.pane, "");

  const Frame& halted = rig.after(1);
  EXPECT_EQ(halted.note, "Halted at line 3: breakpoint");
  EXPECT_EQ(halted.here, "GOSUB add");
  EXPECT_EQ(halted.here_attr, rig.console().screen.colour(ColourRole::EditCursor));  // the cursor
  EXPECT_NE(halted.pane.find("F7 Into F8 Over S-F8 Out"), std::string::npos);
  EXPECT_NE(halted.pane.find("W1   TOTAL       0"), std::string::npos) << halted.pane;
  EXPECT_NE(halted.pane.find("No GOSUB to return from"), std::string::npos);
  EXPECT_FALSE(rig.screen_has("Hit any key"));

  const Frame& over = rig.after(2);
  EXPECT_EQ(over.note, "Halted at line 4: step");
  EXPECT_EQ(over.here, "B0 = B0 + 1");
  EXPECT_NE(over.pane.find("W1   TOTAL      10"), std::string::npos) << over.pane;
  // What the GOSUB changed: TOTAL and the bytes under it.
  EXPECT_EQ(over.changed, "   10   10");

  EXPECT_EQ(rig.after(3).here, "IF B0 < 3 THEN again");
  EXPECT_EQ(rig.after(3).changed, "    1    1%00000000 00000001");  // B0, W0, BIT15-0
  EXPECT_EQ(rig.after(4).here, "GOSUB add");  // the label's line has no statement
  const Frame& into = rig.after(5);
  EXPECT_EQ(into.here, "total = total + 10");
  EXPECT_NE(into.pane.find("GOSUB returns to 4"), std::string::npos) << into.pane;
  EXPECT_EQ(into.changed, "");
  EXPECT_EQ(rig.after(6).here, "B0 = B0 + 1");
  EXPECT_EQ(rig.after(6).note, "Halted at line 4: step");
  const Frame& again = rig.after(7);
  EXPECT_EQ(again.note, "Halted at line 3: breakpoint");
  EXPECT_EQ(again.here, "GOSUB add");
  EXPECT_NE(again.pane.find("B0               2"), std::string::npos) << again.pane;
  EXPECT_EQ(rig.after(8).note, "Ended after 0.0 s at END, line 6");
  EXPECT_EQ(rig.after(8).here, "END");
  EXPECT_NE(rig.after(8).here_attr, here);  // the cursor is on it
}

TEST(SteppingSession, F7StartsHaltedAndEditingMakesTheSessionStale) {
  SteppingRig rig;
  rig.host.keys.type(kProgram);
  rig.step({key::F7}, 1s)        // 0: compiled, downloaded, before the first statement
      .step({key::F7})           // 1: one statement
      .step({key::End, ' '})     // 2: the text changes
      .step({key::F8}, 1s)       // 3: starts afresh
      .step({key::Backspace})    // 4: and again
      .step({key::AltR}, 500ms)  // 5: a plain Alt-R ends the session
      .step({'y'});              // 6: the final prompt
  rig.go();
  EXPECT_EQ(rig.after(0).note, "Halted at line 3: ready to step");
  EXPECT_EQ(rig.after(0).here, "GOSUB add");
  EXPECT_EQ(rig.after(1).here, "total = total + 10");
  EXPECT_EQ(rig.after(2).here, "");
  EXPECT_EQ(rig.after(2).note, "Halted; text changed since the download");
  EXPECT_NE(rig.after(2).pane, "");  // the module's variables still show
  EXPECT_EQ(rig.after(3).note, "Halted at line 3: ready to step");
  EXPECT_EQ(rig.after(3).here, "GOSUB add");
  EXPECT_EQ(rig.after(4).here, "");
  EXPECT_EQ(rig.after(6).note, "");
  EXPECT_EQ(rig.after(6).pane, "");
}

TEST(SteppingSession, AFaultWhileGoingOnIsMarkedAsAStop) {
  SteppingRig rig;
  rig.host.keys.type(
      "B0 = 1\rGOSUB a\rEND\ra: GOSUB b\rb: GOSUB c\rc: GOSUB d\rd: GOSUB e\re: RETURN");
  rig.step({key::F7}, 1s).step({key::F9}, 300ms).step({key::F7});
  rig.go();
  const Frame& fault = rig.after(1);
  EXPECT_EQ(fault.note, "Stopped: GOSUB nested too deep at line 7");
  EXPECT_EQ(fault.here, "d: GOSUB e");
  EXPECT_NE(fault.pane.find("GOSUB returns to 7 6 5 3"), std::string::npos) << fault.pane;
  // Stepping from a fault starts afresh.
  EXPECT_EQ(rig.after(2).note, "Halted at line 1: ready to step");
}

TEST(SteppingSession, SpeedResetAndPause) {
  SteppingRig rig;
  rig.host.keys.type("again: B0 = B0 + 1\rPAUSE 1000\rGOTO again");
  rig.step({key::F7}, 1s)
      .step({key::F5})                           // 1: a tenth
      .step({key::F9}, 2s)                       // 2: runs slowed down
      .step({key::F6})                           // 3: pause
      .step({key::CtrlF2})                       // 4: reset
      .step({key::AltD, key::AltD, key::AltD});  // 5: round to real time
  rig.go();
  EXPECT_EQ(rig.after(1).note, "The program runs at a tenth of its speed");
  EXPECT_EQ(rig.after(2).note, "Running at a tenth of its speed");
  const Frame& paused = rig.after(3);
  // Two seconds at a tenth: a fifth of the first PAUSE.
  EXPECT_EQ(paused.note, "Halted in line 2, 0.8 s left: paused");
  EXPECT_EQ(paused.here, "PAUSE 1000");
  EXPECT_NE(paused.pane.find("B0               1"), std::string::npos) << paused.pane;
  EXPECT_EQ(rig.after(4).note, "Halted at line 1: reset");
  EXPECT_NE(rig.after(4).pane.find("B0               0"), std::string::npos);
  EXPECT_EQ(rig.board->view().speed, platform::BoardSpeed::RealTime);
}

TEST(SteppingSession, ThePaneStandsBesideTheTextOnAWideScreen) {
  SteppingRig rig(132);
  rig.host.keys.type(kProgram);
  rig.step({key::F7}, 1s);
  rig.go();
  const PaneArea area = pane_area(rig.console().screen);
  ASSERT_TRUE(area.beside);
  EXPECT_EQ(rig.program->editor.state.window_width, 132 - 4 - 40);
  EXPECT_EQ(rig.program->editor.state.window_height, 21);
  const Frame& f = rig.after(0);
  EXPECT_EQ(f.here, "GOSUB add");
  EXPECT_NE(f.pane.find("W1   TOTAL       0"), std::string::npos) << f.pane;
}

TEST(SteppingSession, ARealModuleSaysSteppingNeedsTheSimulatedOne) {
  testing::ScriptedHost host;
  Program program(host);
  host.keys.type("HIGH 0").key(key::F7);
  std::string menu;
  host.keys.on_wait = [&] { menu = host.screen.row_text(1); };
  try {
    run_program(program, "\r");
  } catch (const testing::ScriptEnd&) {
  }
  EXPECT_NE(menu.find("Stepping needs the simulated module"), std::string::npos) << menu;
  EXPECT_FALSE(program.editor.stepping.session);
}

}  // namespace
}  // namespace brimo::test
