// The simulated module as a board, in whole sessions: the module runs on
// while the editor waits (blink's LED keeps changing), the Module window's
// Space presses the button example's button for a moment and its DEBUG rows
// count one press, a download starts with the inputs released unless they
// are kept, SEROUT text shows and SERIN text typed there reaches the program, a
// pot step changes what POT reads, the big steps, a typed reading and the
// reset reach the pot, and the Pot tool's keys turn the pot it measures, a fault is told at once (a
// box over the editor, or the DEBUG window's hint row, naming the line), and a real module's window
// says what brimo knows.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/board_rig.hh"
#include "simulator/simulated_module_ports.hh"
#include "windows/module_window.hh"

namespace brimo::test {
namespace {

using namespace std::chrono_literals;

// Rows of the Module window's content on a 25-row screen.
constexpr int kStateRow = 9;
constexpr int kDebugRow = 10;
constexpr int kSerialRow = 14;
constexpr int kHintRow = 19;
constexpr int kPaneCol = 7;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(ModuleSession, TheModuleRunsOnWhileTheEditorWaits) {
  BoardRig rig;
  rig.type_example("blink.bas");
  rig.host.keys.key(key::AltR).pause(100ms).key('x').pause(3s);
  // The LED's level as the editor's waits let time pass.
  std::vector<bool> levels;
  int editor_waits = 0;
  rig.host.keys.on_time_passed = [&](std::chrono::nanoseconds) {
    ++editor_waits;
    const bool level = rig.board->view().pins[0].level;
    if (levels.empty() || levels.back() != level) levels.push_back(level);
  };
  rig.run();
  // On and off every 311 ms for three seconds: the level changed at least
  // eight times while nothing but the editor's key wait ran.
  EXPECT_GE(levels.size(), 9u);
  EXPECT_FALSE(rig.screen_has("DEBUG Run"));
  // The wait woke for the module's events, not in a busy loop: about one
  // wake per 100 ms at most.
  EXPECT_LE(editor_waits, 35);
  EXPECT_GE(rig.board->view().module_ns, 3'000'000'000u);
}

TEST(ModuleSession, SpacePressesTheButtonOnceAndADownloadStartsItReleased) {
  struct Case {
    bool keep;
    std::vector<std::string> rows;  // the DEBUG rows at the end
  };
  // The key 7 holds the button down before the download. A download puts
  // it back up, and Space presses it once; kept, it stays down from the
  // start and BUTTON repeats (at once, after 20 polls, then every 10).
  const Case cases[] = {{false, {"1 1", ""}}, {true, {"2 0", "3 1", "4 0", "5 1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep ? "kept" : "not kept");
    BoardRig rig;
    rig.host.keys.key(key::AltM).key('7');
    if (c.keep) rig.host.keys.key('K');
    rig.host.keys.key(key::Esc);
    rig.type_example("button.bas");
    rig.host.keys.key(key::AltR).pause(300ms).key('x');
    rig.host.keys.key(key::AltM).pause(200ms).key(key::Left);
    if (!c.keep) rig.host.keys.key(key::Space);
    rig.host.keys.pause(600ms);
    rig.run();
    ASSERT_TRUE(rig.screen_has("Module"));
    for (size_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(trimmed(rig.box_text(kDebugRow + int(r), kPaneCol, 32)), c.rows[r]) << r;
    // Pin 7 an input, at 1 while held down; pin 0 lit by the odd presses.
    EXPECT_EQ(rig.box_text(8, 0, 11), c.keep ? " 7  in   1 " : " 7  in   0 ");
    EXPECT_EQ(rig.box_text(1, 0, 12), " 0  out  1 \xDB");
    EXPECT_EQ(rig.box_cell(1, 11).attr, rig.colour(ColourRole::ProgressProgram));
    EXPECT_EQ(trimmed(rig.box_text(kStateRow, 49, 11)), c.keep ? "Inputs kept" : "");
  }
}

TEST(ModuleSession, PotKeysAndTheResetReachTheProgram) {
  BoardRig rig;
  rig.host.keys.type("again:\rPOT 2, 255, B0\rDEBUG #B0, CR\rPAUSE 100\rGOTO again");
  rig.host.keys.key(key::AltR).pause(300ms).key('x');
  rig.host.keys.key(key::AltM).key(key::Right).key(key::Right);
  // To the top, two steps of 100 down, one of 10 down: 1200, 1000, 990.
  rig.host.keys.key(key::End).key(key::PgDn).key(key::PgDn).key(key::Down).pause(300ms);
  // Pin 2's reading as the window shows it, each new one.
  std::vector<std::string> pots;
  rig.host.keys.on_time_passed = [&](std::chrono::nanoseconds) {
    if (rig.box_text(0, 0, 3) != "Pin") return;
    const std::string pot = rig.box_text(3, 14, 5);
    if (pots.empty() || pots.back() != pot) pots.push_back(pot);
  };
  rig.host.keys.key(key::Enter).type("300").key(key::Enter).pause(300ms).key('R').pause(300ms);
  rig.run();
  ASSERT_GE(pots.size(), 3u);
  EXPECT_EQ(pots[0], "  990");
  EXPECT_EQ(pots[1], "  300");
  // After R the pot sweeps again.
  EXPECT_EQ(rig.box_text(3, 13, 1), "\x12");
  EXPECT_TRUE(rig.board->view().pins[2].pot_sweeps);
}

TEST(ModuleSession, ThePotToolsKeysTurnTheMeasuredPot) {
  BoardRig rig;
  // Pin 3; the keys while it measures, each given time for a measurement.
  rig.host.keys.key(key::AltP).key('3').key(key::Enter).pause(500ms);
  const KeyCode turns[] = {key::End, key::PgDn, key::PgDn, key::Down, key::Home};
  for (KeyCode k : turns) rig.host.keys.key(k).pause(400ms);
  std::vector<std::string> scales;
  rig.host.keys.on_time_passed = [&](std::chrono::nanoseconds) {
    const std::string row = rig.box_text(0, 0, 16);
    if (!row.starts_with("  Scale = ")) return;
    if (scales.empty() || scales.back() != row) scales.push_back(row);
  };
  rig.run();
  // 1200 reads as scale 55, 1100 as 60, 1000 as 66, 990 as 67, 0 as 255;
  // the first scales are the sweep's.
  const auto from = std::ptrdiff_t(std::min<size_t>(scales.size(), 5));
  std::vector<std::string> last(scales.end() - from, scales.end());
  EXPECT_EQ(last,
            (std::vector<std::string>{"  Scale = 55    ", "  Scale = 60    ", "  Scale = 66    ",
                                      "  Scale = 67    ", "  Scale = 255   "}));
  EXPECT_EQ(rig.board->view().pins[3].pot, 0);
  // The arrows before the title say that they turn it.
  EXPECT_EQ(rig.box_text(2, 0, 32), "SPACE Mode   ESC Exit     \x18\x19 Pot");
  EXPECT_EQ(rig.box_cell(2, 26).attr, rig.colour(ColourRole::DialogKey));
  EXPECT_EQ(rig.box_cell(2, 27).attr, rig.colour(ColourRole::DialogKey));
  EXPECT_EQ(rig.box_cell(2, 28).attr, rig.colour(ColourRole::DialogText));
}

TEST(ModuleSession, SeroutTextShowsAndSerinTextReachesTheProgram) {
  BoardRig rig;
  rig.type_example("serial.bas");
  rig.host.keys.key(key::AltR).pause(300ms).key('x');
  std::string before;
  // The window shows the time as of its last redraw, at most a tenth of a
  // second old: the script ends 1.1 s after the program's start.
  rig.host.keys.key(key::AltM).pause(200ms).key('S').type("21").key(key::Enter).pause(600ms);
  rig.run();
  EXPECT_EQ(rig.box_text(kSerialRow, 0, 6), "SEROUT");
  EXPECT_EQ(trimmed(rig.box_text(kSerialRow, kPaneCol, 53)), "Type a number");
  EXPECT_EQ(trimmed(rig.box_text(kSerialRow + 1, kPaneCol, 53)), "21 times 2 is 42");
  EXPECT_EQ(trimmed(rig.box_text(kDebugRow, kPaneCol, 32)), "W0 = 21");
  EXPECT_EQ(trimmed(rig.box_text(kDebugRow + 1, kPaneCol, 32)), "W1 = 42");
  EXPECT_EQ(rig.box_text(kStateRow, 0, 40), "Running for 1.0 s, waiting for SERIN    ");
  // The hint row is back after the field.
  EXPECT_EQ(rig.box_text(kHintRow, 10, 9), "SPC Press");
}

TEST(ModuleSession, APotStepChangesWhatPotReads) {
  BoardRig rig;
  rig.host.keys.type("again:\rPOT 2, 255, B0\rDEBUG #B0, CR\rPAUSE 100\rGOTO again");
  rig.host.keys.key(key::AltR).pause(300ms).key('x');
  rig.host.keys.key(key::AltM).key(key::Right).key(key::Right);
  for (int i = 0; i < 130; ++i) rig.host.keys.key(key::Down);  // down to 0 from anywhere
  rig.host.keys.key(key::Up).key('+').key(key::Up).pause(600ms);
  rig.run();
  // Pin 2 chosen, its pot fixed at 30 (three steps of 10 from 0).
  EXPECT_EQ(rig.box_text(3, 12, 7), "     30");
  EXPECT_EQ(rig.box_cell(3, 1).attr, rig.colour(ColourRole::DialogChoice));
  EXPECT_EQ(rig.box_cell(3, 18).attr, rig.colour(ColourRole::DialogChoice));
  // The newest DEBUG row: POT 2 with scale 255 reads 30 * 255 / 256.
  std::string newest;
  for (int r = 0; r < 4; ++r) {
    const std::string row = trimmed(rig.box_text(kDebugRow + r, kPaneCol, 32));
    if (!row.empty()) newest = row;
  }
  EXPECT_EQ(newest, "29");
  // The other pots still sweep.
  EXPECT_EQ(rig.box_text(1, 13, 1), "\x12");
  EXPECT_EQ(rig.box_text(3, 13, 1), " ");
}

TEST(ModuleSession, AFaultInTheEditorShowsItsLineAndTakesNoKey) {
  BoardRig rig;
  rig.host.keys.type("PAUSE 300\rRETURN");
  // The final prompt after the download, then the editor while the PAUSE
  // runs out, and a key typed after the fault.
  rig.host.keys.key(key::AltR).pause(50ms).key('x').pause(1s).type("Z");
  // How long after the program's start the editor first shows the stop.
  std::optional<uint64_t> shown_after_ns;
  bool box = false;
  rig.host.keys.on_wait = [&] {
    box = box || rig.screen_has("The module stopped");
    if (!shown_after_ns && rig.host.screen.row_text(1).find(
                               "Stopped: RETURN without GOSUB at line 2") != std::string::npos)
      shown_after_ns = rig.sim->time().now_ns() - rig.processor->started_ns();
  };
  rig.run();
  // At once: within a wake of the editor's wait after the fault (the PAUSE
  // and two instructions).
  ASSERT_TRUE(shown_after_ns);
  EXPECT_GE(*shown_after_ns, 300'500'000u);
  EXPECT_LE(*shown_after_ns, 300'500'000u + 110'000'000u);
  EXPECT_FALSE(box);
  // The cursor went to the faulting line, and the key typed after the fault
  // went into the text there.
  std::string text;
  for (uint16_t p = 0; p < rig.program->editor.text.text_length(); ++p)
    text += char(rig.program->editor.text.char_at(p));
  EXPECT_EQ(text, std::string("PAUSE 300\0ZRETURN", 17));
  EXPECT_EQ(rig.program->desk.told_stop, rig.board->view().program);
}

TEST(ModuleSession, AFaultInTheDebugWindowTakesItsHintRow) {
  BoardRig rig;
  rig.host.keys.type("DEBUG B0\rPAUSE 200\rRETURN");
  rig.host.keys.key(key::AltR).pause(800ms).key('x');
  std::string hint;
  uint8_t hint_attr = 0;
  rig.host.keys.on_poll = [&] {
    const DialogBox& box = rig.console().box;
    if (!hint.empty() || box.width != 32) return;  // the DEBUG window's
    if (rig.box_text(box.height - 1, 0, 6) != "RETURN") return;
    hint = rig.box_text(box.height - 1, 0, 32);
    hint_attr = rig.box_cell(box.height - 1, 0).attr;
  };
  bool box_later = false;
  rig.host.keys.on_wait = [&] { box_later = box_later || rig.screen_has("The module stopped"); };
  rig.run();
  EXPECT_EQ(hint, "RETURN without GOSUB at line 3  ");
  EXPECT_EQ(hint_attr, rig.colour(ColourRole::ErrorText));
  EXPECT_FALSE(box_later);  // told in the DEBUG window, not again
}

TEST(ModuleSession, TheDebugWindowKeepsToTheWallClockAndEndsAtItsKey) {
  BoardRig rig;
  // A record every 201 ms: 110 ms of it on the wire, then the PAUSE.
  rig.host.keys.type("again:\rB0 = B0 + 1\rDEBUG B0\rPAUSE 90\rGOTO again");
  // The pause counts from the window's first look at the keyboard; the Esc
  // comes while the module is quiet, after the 13th record.
  rig.host.keys.key(key::AltR).pause(2600ms).key(key::Esc);
  std::optional<std::chrono::nanoseconds> opened;
  rig.host.keys.on_poll = [&] {
    if (!opened && rig.screen_has("DEBUG Run")) opened = rig.host.keys.now;
  };
  // The newest row whenever the link waits (where brimo's screen is shown),
  // and when "B0 = 1" was first there.
  std::string newest;
  std::optional<std::chrono::nanoseconds> first_row;
  rig.sim->set_wait_hook([&](std::chrono::nanoseconds time) {
    for (int r = 0; r < 15; ++r) {
      const std::string row = trimmed(rig.box_text(r, 0, 32));
      if (!row.empty()) newest = row;
    }
    if (!first_row && newest == "B0 = 1") first_row = rig.host.keys.now;
    return rig.host.keys.wait_for_key_for(time);
  });
  std::optional<std::chrono::nanoseconds> editor_back;
  rig.host.keys.on_wait = [&] { editor_back = rig.host.keys.now; };
  rig.run();
  ASSERT_TRUE(opened && first_row && editor_back);
  // The first record's 53 characters take 110.4 ms on the wire.
  EXPECT_GE(*first_row - *opened, 110ms);
  EXPECT_LE(*first_row - *opened, 113ms);
  EXPECT_EQ(newest, "B0 = 13");
  EXPECT_EQ(*editor_back - *opened, 2600ms);
  EXPECT_FALSE(rig.screen_has("DEBUG Run"));
}

TEST(ModuleSession, ARealModulesWindowSaysWhatBrimoKnows) {
  testing::ScriptedHost host;
  Program program(host);
  host.keys.key(key::AltM);
  try {
    run_program(program, "\r");
  } catch (const testing::ScriptEnd&) {
  }
  const DialogBox& box = program.console.box;
  auto row = [&](int r) {
    return host.screen.text(box.origin_row + r, box.origin_col.value(), 60);
  };
  EXPECT_EQ(trimmed(row(0)), "Module link: scripted test host");
  EXPECT_EQ(trimmed(row(1)), "The pins are not visible on real hardware.");
  EXPECT_EQ(trimmed(row(2)), "No program downloaded");
  EXPECT_EQ(trimmed(host.screen.text(box.origin_row + box.height - 1, box.origin_col.value(), 60)),
            "ESC Exit                                              Module");
}

TEST(ModuleSession, ARealModulesWindowShowsTheLastDownload) {
  // Ports with a module but no board, as real ones are.
  testing::ScriptedHost host;
  host.link_ports = sim::make_simulated_module_ports(ports::Pacing::Unpaced,
                                                     std::make_unique<sim::Interpreter>());
  Program program(host);
  host.keys.type("HIGH 0").key(key::AltR).pause(1ms).key('x').key(key::AltM);
  try {
    run_program(program, "\r");
  } catch (const testing::ScriptEnd&) {
  }
  const DialogBox& box = program.console.box;
  auto row = [&](int r) {
    return host.screen.text(box.origin_row + r, box.origin_col.value(), 60);
  };
  EXPECT_EQ(trimmed(row(2)), "Last download: the port at 0x378, its EEPROM use:");
  // HIGH 0 and the END after it end at bit 33: five bytes.
  EXPECT_EQ(trimmed(row(3)), "\xDB 5 program  \xB1 0 data  \xFA 251 free");
  EXPECT_EQ(trimmed(row(11)), "E0  " + std::string(16, '\xFA') + " " + std::string(11, '\xFA') +
                                  std::string(5, '\xDB'));
}

}  // namespace
}  // namespace brimo::test
