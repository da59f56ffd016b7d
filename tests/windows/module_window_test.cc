// The Module window over a board that the test sets: it is drawn again only
// when what it shows changes (a level, a tenth of a second, a record), its
// keys act on the board (flips, the chosen pin, pot steps on a grid of 10),
// its box fits every screen from 64 x 16 up with the panes where they have
// room; the SEROUT rows, the state row's words and the EEPROM map's counts.
#include "windows/module_window.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/console_fixture.hh"
#include "fixtures/fake_board.hh"
#include "windows/pot_turn.hh"

namespace brimo {
namespace {

using platform::BoardState;
using platform::BoardView;

using testing::FakeBoard;

class ModuleWindowTest : public testing::ConsoleTest {
 protected:
  ModuleWindowTest() {
    board.shown.program = 1;
    board.shown.state = BoardState::Running;
    for (auto& pin : board.shown.pins) pin.pot_sweeps = false;
  }
  std::string row(int r, int col = 0, int count = kModuleWindowWidth) {
    const DialogBox& box = console().box;
    return screen_text(box.origin_row + r, box.origin_col.value() + col, count);
  }
  FakeBoard board;
  ModuleDesk desk;
};

TEST_F(ModuleWindowTest, DrawnAgainOnlyWhenWhatItShowsChanges) {
  ModuleWindow window(console(), &board, desk, "simulated");
  window.open();
  EXPECT_FALSE(window.refresh());
  EXPECT_FALSE(window.stale());
  // Within the same tenth of a second nothing shown changes.
  board.shown.module_ns = 99'000'000;
  EXPECT_FALSE(window.stale());
  EXPECT_FALSE(window.refresh());
  board.shown.module_ns = 100'000'000;
  EXPECT_TRUE(window.stale());
  EXPECT_TRUE(window.refresh());
  EXPECT_EQ(row(9, 0, 18), "Running for 0.1 s ");
  // A pin's level; a pot's reading; a SEROUT byte; a record.
  board.shown.pins[3].output = true;
  board.shown.pins[3].level = true;
  EXPECT_TRUE(window.refresh());
  EXPECT_EQ(row(4, 0, 12), " 3  out  1 \xDB");
  EXPECT_FALSE(window.refresh());
  board.shown.pins[5].pot = 612;
  EXPECT_TRUE(window.refresh());
  EXPECT_EQ(row(6, 13, 6), "   612");
  board.serout = "Hi";
  board.shown.serial_bytes = 2;
  EXPECT_TRUE(window.refresh());
  EXPECT_EQ(row(14, 0, 10), "SEROUT Hi ");
  EXPECT_FALSE(window.refresh());
}

TEST_F(ModuleWindowTest, KeysActOnTheBoard) {
  ModuleWindow window(console(), &board, desk, "simulated");
  window.open();
  board.shown.pins[4].outside = true;
  EXPECT_TRUE(window.key('4'));
  EXPECT_TRUE(window.key('2'));
  EXPECT_TRUE(window.key('8'));  // no pin 8
  EXPECT_EQ(board.levels, (std::vector<std::pair<int, bool>>{{4, false}, {2, true}}));
  // The chosen pin wraps both ways.
  EXPECT_TRUE(window.key(key::Left));
  EXPECT_EQ(desk.pin, 7);
  EXPECT_TRUE(window.key(key::Right));
  EXPECT_TRUE(window.key(key::Right));
  EXPECT_EQ(desk.pin, 1);
  // Space presses the chosen pin, not the one last flipped.
  EXPECT_TRUE(window.key(key::Space));
  EXPECT_EQ(board.presses, std::vector<int>{1});
  // R puts the inputs back; K keeps them on downloads, and K again not.
  EXPECT_TRUE(window.key('r'));
  EXPECT_EQ(board.resets, 1);
  EXPECT_TRUE(window.key('K'));
  EXPECT_TRUE(board.shown.keep_inputs);
  EXPECT_TRUE(window.key('k'));
  EXPECT_FALSE(board.shown.keep_inputs);
  EXPECT_FALSE(window.key(key::Esc));
}

TEST_F(ModuleWindowTest, TheHintRowNamesTheKeysAndF1ListsThemAll) {
  ModuleWindow window(console(), &board, desk, "simulated");
  window.open();
  const int hints = window.height() - 1;
  EXPECT_EQ(row(hints), "0-7 Flip  SPC Press  \x1B\x1A\x18\x19 Pin/Pot  F1 Keys  ESC Exit  Module");
  const DialogBox& box = console().box;
  for (int col : {0, 10, 21, 35, 44})
    EXPECT_EQ(host.screen.at(box.origin_row + hints, box.origin_col.value() + col).attr,
              colour(ColourRole::DialogKey))
        << col;
  // F1: every key in a box over the window; a key closes it and the window
  // is drawn again.
  std::vector<std::string> listed;
  host.keys.on_wait = [&] {
    for (int r = 0; r < 25; ++r) listed.push_back(host.screen.row_text(r));
    host.keys.on_wait = nullptr;
    host.keys.key('x');
  };
  EXPECT_TRUE(window.key(key::F1));
  auto shown = [&](const std::string& text) {
    return std::any_of(listed.begin(), listed.end(),
                       [&](const std::string& r) { return r.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(shown("Space        press the chosen pin for 0.15 s"));
  EXPECT_TRUE(shown("PgUp, PgDn   turn its pot by 100"));
  EXPECT_TRUE(shown("K            keep inputs and pots on download"));
  EXPECT_TRUE(shown("Keys"));
  EXPECT_EQ(row(hints, 0, 8), "0-7 Flip");
  EXPECT_EQ(row(0, 0, 19), "Pin Dir Level   Pot");
}

TEST_F(ModuleWindowTest, KeptInputsAreMarkedOnTheStateRow) {
  ModuleWindow window(console(), &board, desk, "simulated");
  window.open();
  EXPECT_EQ(row(9, 44, 16), "                ");
  EXPECT_TRUE(window.key('K'));
  EXPECT_TRUE(window.refresh());
  EXPECT_EQ(row(9), "Running for 0.0 s                                Inputs kept");
  EXPECT_TRUE(all_in(console().box.origin_row + 9, console().box.origin_col.value() + 49, 11,
                     ColourRole::DialogChoice));
}

TEST(PotTurn, StepsOnTheirGridWithinTheTurn) {
  struct Step {
    uint16_t from;
    KeyCode key;
    std::optional<uint16_t> to;
  };
  const Step steps[] = {{613, key::Up, 620},
                        {613, key::Down, 610},
                        {620, '+', 630},
                        {620, '-', 610},
                        {0, key::Down, 0},
                        {5, key::Down, 0},
                        {613, key::PgUp, 700},
                        {613, key::PgDn, 600},
                        {600, key::PgUp, 700},
                        {600, key::PgDn, 500},
                        {50, key::PgDn, 0},
                        {613, key::Home, 0},
                        {613, key::End, 1200},
                        {1195, key::Up, 1200},
                        {1150, key::PgUp, 1200},
                        {1200, key::Up, 1200},
                        // A reading typed above the top of the turn only goes down.
                        {5000, key::Up, 5000},
                        {5000, key::PgDn, 4900},
                        {65535, key::Up, 65535},
                        {5000, key::End, 1200},
                        {613, key::Left, std::nullopt},
                        {613, 'x', std::nullopt}};
  for (const Step& s : steps) EXPECT_EQ(turned_pot(s.key, s.from), s.to) << s.from << " " << s.key;
}

TEST_F(ModuleWindowTest, AnArrowTurnsTheChosenPotAndEnterTakesATypedReading) {
  ModuleWindow window(console(), &board, desk, "simulated");
  window.open();
  desk.pin = 2;
  board.shown.pins[2].pot = 613;
  EXPECT_TRUE(window.key(key::PgUp));
  // Enter: the reading in a field on the hint row; typing replaces it.
  host.keys.type("4711").key(key::Enter);
  EXPECT_TRUE(window.key(key::Enter));
  // Not a reading: nothing set, the hint row back.
  host.keys.type("70000").key(key::Enter);
  EXPECT_TRUE(window.key(key::Enter));
  host.keys.type("12").key(key::Esc);
  EXPECT_TRUE(window.key(key::Enter));
  EXPECT_EQ(board.pots, (std::vector<std::pair<int, uint16_t>>{{2, 700}, {2, 4711}}));
  EXPECT_EQ(row(window.height() - 1, 0, 13), "0-7 Flip  SPC");
}

TEST(PotValue, DecimalReadingsOnly) {
  const std::pair<const char*, std::optional<uint16_t>> cases[] = {{"0", 0},
                                                                   {"65535", 65535},
                                                                   {" 42 ", 42},
                                                                   {"65536", std::nullopt},
                                                                   {"", std::nullopt},
                                                                   {"  ", std::nullopt},
                                                                   {"4 2", std::nullopt},
                                                                   {"-1", std::nullopt},
                                                                   {"1e3", std::nullopt}};
  for (const auto& [typed, want] : cases)
    EXPECT_EQ(pot_value(reinterpret_cast<const uint8_t*>(typed)), want) << typed;
}

TEST_F(ModuleWindowTest, TheChosenPinAndTheLampInTheirColours) {
  desk.pin = 6;
  board.shown.pins[0] = {true, true, false, false, 0};
  board.shown.pins[1] = {true, false, false, false, 0};
  board.shown.pins[2] = {false, true, true, true, 700};
  ModuleWindow window(console(), &board, desk, "simulated");
  window.open();
  const DialogBox& box = console().box;
  auto cell = [&](int r, int c) {
    return host.screen.at(box.origin_row + r, box.origin_col.value() + c);
  };
  EXPECT_EQ(cell(7, 1).attr, colour(ColourRole::DialogChoice));
  EXPECT_EQ(cell(7, 18).attr, colour(ColourRole::DialogChoice));
  EXPECT_EQ(cell(1, 1).attr, colour(ColourRole::DialogKey));
  // A high output lights its lamp; a low one, or a high input, does not.
  EXPECT_EQ(cell(1, 11).ch, 0xDB);
  EXPECT_EQ(cell(1, 11).attr, colour(ColourRole::ProgressProgram));
  EXPECT_EQ(cell(2, 11).ch, 0x09);
  EXPECT_EQ(cell(3, 11).ch, 0x09);
  EXPECT_EQ(row(3, 0, 19), " 2  in   1 \x09 \x12  700");
}

TEST_F(ModuleWindowTest, TheBoxFitsEveryScreenFromTheSmallestUp) {
  struct Size {
    uint8_t columns, rows;
    uint8_t height;
    bool side_panes;
    uint8_t pane_rows;
  };
  const Size sizes[] = {{64, 16, 12, true, 4},  {64, 17, 14, false, 1}, {64, 18, 14, false, 1},
                        {80, 22, 18, false, 3}, {80, 25, 20, false, 4}, {132, 60, 20, false, 4}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.columns) + "x" + std::to_string(s.rows));
    testing::ScriptedHost small(s.columns, s.rows);
    Console console(small.display(), small.keyboard(), small.system());
    console.screen.init_video();
    ModuleWindow window(console, &board, desk, "simulated");
    window.open();
    EXPECT_EQ(window.height(), s.height);
    EXPECT_EQ(window.side_panes(), s.side_panes);
    EXPECT_EQ(window.debug_rows(), s.pane_rows);
    EXPECT_EQ(window.serial_rows(), s.pane_rows);
    // The frame: from two columns left of the origin to two right of the
    // text, from the row above the origin to two below the last.
    const DialogBox& box = console.box;
    EXPECT_GE(box.origin_col.value(), 2);
    EXPECT_LE(box.origin_col.value() + kModuleWindowWidth + 1, s.columns - 1);
    EXPECT_GE(box.origin_row, 1);
    EXPECT_LE(box.origin_row + box.height, s.rows - 1);
    EXPECT_EQ(small.screen.text(box.origin_row + box.height - 1, box.origin_col.value() + 54, 6),
              "Module");
  }
}

TEST_F(ModuleWindowTest, ShortBoxesShowThePanesInTheMapsPlace) {
  testing::ScriptedHost small(64, 16);
  Console console(small.display(), small.keyboard(), small.system());
  console.screen.init_video();
  board.serout = "Type a number\r\n21 times 2 is 42\r\n";
  board.shown.serial_bytes = uint32_t(board.serout.size());
  desk.program.downloaded = true;
  desk.program.eeprom = eeprom_use(24, {});
  ModuleWindow window(console, &board, desk, "simulated");
  window.open();
  const DialogBox& box = console.box;
  auto text = [&](int r, int c, int n) {
    return small.screen.text(box.origin_row + r, box.origin_col.value() + c, n);
  };
  EXPECT_EQ(text(0, 21, 37), "\xDB 4 program  \xB1 0 data  \xFA 252 free    ");
  EXPECT_EQ(text(1, 21, 6), "DEBUG ");
  EXPECT_EQ(text(5, 21, 39), "SEROUT Type a number                   ");
  EXPECT_EQ(text(6, 28, 32), "21 times 2 is 42                ");
  EXPECT_EQ(text(9, 0, 20), "Running for 0.0 s   ");
}

TEST(SerialRows, LinesEndsAndWidths) {
  struct Case {
    std::string bytes;
    int rows;
    int width;
    std::vector<std::string> want;
  };
  const std::string sixty(60, 'x');
  const Case cases[] = {
      {"", 2, 53, {}},
      {"Hi", 2, 53, {"Hi"}},
      {"Hi\r\n", 2, 53, {"Hi"}},
      {"a\rb\nc\r\n\r\nd", 4, 53, {"b", "c", "", "d"}},
      {"a\n\rb", 3, 53, {"a", "b"}},
      {"a\r\rb", 3, 53, {"a", "", "b"}},
      {sixty, 3, 53, {std::string(53, 'x'), std::string(7, 'x')}},
      {sixty, 3, 32, {std::string(32, 'x'), std::string(28, 'x')}},
      {std::string("\x01\x1B\t", 3), 1, 53, {std::string("\x01\x1B\t", 3)}},
      {"1\n2\n3\n4\n5\n6", 4, 53, {"3", "4", "5", "6"}},
      {"1\n2\n3", 0, 53, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const SerialRows rows = serial_rows(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
        c.rows, c.width);
    std::vector<std::string> got;
    for (int i = 0; i < rows.count; ++i)
      got.emplace_back(rows.text[size_t(i)].begin(),
                       rows.text[size_t(i)].begin() + rows.length[size_t(i)]);
    EXPECT_EQ(got, c.want);
  }
}

TEST(ModuleStateText, EveryState) {
  ModuleProgram program;
  // A program whose instruction at bit 19 stands on line 3 of its text.
  const std::string edit_form("'\0\0RETURN", 9);
  const TextView text(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(edit_form.data()),
                                               edit_form.size()),
                      {});
  program.source.add(BitAddress(19), TextPosition(3));
  program.source.set_end(BitAddress(24));
  program.source.number_lines(text);
  struct Case {
    BoardState state;
    uint32_t program;
    uint64_t ms;
    uint16_t fault_address;
    const char* want;
    platform::BoardHalt halt = platform::BoardHalt::None;
    uint64_t left_ms = 0;  // halted inside the statement at bit 19
  };
  const Case cases[] = {
      {BoardState::NoProgram, 0, 0, 0, "No program downloaded"},
      {BoardState::NoProgram, 2, 0, 0, "Not running"},
      {BoardState::Running, 1, 12'345, 0, "Running for 12.3 s"},
      {BoardState::Sleeping, 1, 2'000, 0, "Running for 2.0 s, sleeping"},
      {BoardState::Napping, 1, 99, 0, "Running for 0.0 s, napping"},
      {BoardState::WaitingSerial, 1, 100, 0, "Running for 0.1 s, waiting for SERIN"},
      {BoardState::Ended, 1, 3'600'000, 0, "Ended after 3600.0 s"},
      {BoardState::Stopped, 1, 300, 19, "Stopped after 0.3 s: RETURN without GOSUB at line 3"},
      {BoardState::Stopped, 1, 300, 40, "Stopped after 0.3 s: RETURN without GOSUB"},
      {BoardState::Halted, 1, 1'200, 0, "Halted after 1.2 s at line 3: breakpoint",
       platform::BoardHalt::Breakpoint},
      {BoardState::Halted, 1, 0, 0, "Halted after 0.0 s at line 3: ready to step",
       platform::BoardHalt::Start},
      {BoardState::Halted, 1, 500, 0, "Halted after 0.5 s in line 3, 2.5 s left: paused",
       platform::BoardHalt::Pause, 2'460},
  };
  for (const Case& c : cases) {
    BoardView view;
    view.state = c.state;
    view.program = c.program;
    view.module_ns = c.ms * 1'000'000;
    view.fault_address = c.fault_address;
    view.fault_reason = "RETURN without GOSUB";
    view.halt = c.halt;
    view.pc = c.left_ms ? 24 : 19;
    view.busy_address = c.left_ms ? 19 : 0;
    view.busy_left_ns = c.left_ms * 1'000'000;
    EXPECT_EQ(module_state_text(program, view), c.want);
  }
}

TEST(EepromUseTest, ProgramFromTheDataLimitUpDataFromTheBottom) {
  std::bitset<256> data;
  data.set(0);
  data.set(1);
  data.set(10);
  // 24 bits fill three image bytes; the data limit is 252, so location 252
  // takes no data either and counts as program.
  EepromUse m = eeprom_use(24, data);
  EXPECT_EQ(m.program_bytes, 4);
  EXPECT_EQ(m.data_bytes, 3);
  EXPECT_EQ(m.free_bytes, 249);
  EXPECT_EQ(m.at[255], EepromByte::Program);
  EXPECT_EQ(m.at[252], EepromByte::Program);
  EXPECT_EQ(m.at[251], EepromByte::Free);
  EXPECT_EQ(m.at[10], EepromByte::Data);
  EXPECT_EQ(eeprom_use(25, {}).program_bytes, 4);
  // A program that fills the image leaves nothing to data; a data location
  // under its bits (the Pot program's pin) counts as data.
  m = eeprom_use(2047, std::bitset<256>().set(0));
  EXPECT_EQ(m.program_bytes, 255);
  EXPECT_EQ(m.data_bytes, 1);
  EXPECT_EQ(m.free_bytes, 0);
}

}  // namespace
}  // namespace brimo

namespace brimo {
namespace {

TEST(RealModuleWindow, TheTimelineAndTheGraphNeedTheSimulatedModule) {
  // Below the map where the box has a row for it, else in place of the
  // words on the pins.
  struct Size {
    uint8_t columns, rows;
    int row;
  };
  const Size sizes[] = {{80, 25, 13}, {64, 16, 5}, {64, 17, 1}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.columns) + "x" + std::to_string(s.rows));
    testing::ScriptedHost host(s.columns, s.rows);
    Console console(host.display(), host.keyboard(), host.system());
    console.screen.init_video();
    ModuleDesk desk;
    ModuleWindow window(console, nullptr, desk, "LPT1");
    window.open();
    const DialogBox& box = console.box;
    auto text = [&](int r) {
      return host.screen.text(box.origin_row + r, box.origin_col.value(), 60);
    };
    EXPECT_EQ(text(s.row).find("need the simulated"), std::string::npos);
    for (KeyCode k : {KeyCode('T'), KeyCode('g')}) {
      EXPECT_TRUE(window.key(k));
      EXPECT_EQ(text(s.row), "The timeline (T) and graph (G) need the simulated module.   ");
    }
    EXPECT_EQ(text(0).substr(0, 18), "Module link: LPT1 ");
  }
}

}  // namespace
}  // namespace brimo
