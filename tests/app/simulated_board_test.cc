// The simulated module as a board, downloaded by the link with a compiled
// program, on a paced simulated PC whose wall clock the test moves: the
// background work says how long until the module's next event and nothing while it waits for what
// time does not bring, the view follows the program (running, sleeping, napping, waiting for SERIN,
// ended, stopped), input levels, presses and pots set from outside reach it, a new download starts
// the board's record of SEROUT and DEBUG afresh and its inputs as the board began unless kept.
#include "simulator/simulated_board.hh"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "fixtures/paced_board.hh"

namespace brimo::sim {
namespace {

using namespace std::chrono;
using platform::BoardState;
using test::BoardFixture;

TEST_F(BoardFixture, TheViewFollowsTheProgramAndTheWaitItsEvents) {
  EXPECT_EQ(board->view().state, BoardState::NoProgram);
  EXPECT_EQ(board->view().program, 0u);
  download("HIGH 0\nPAUSE 100\nSLEEP 1\nNAP 3\nSERIN 1, N2400, B0\nLOW 0\nEND");
  // The download's last byte is still being taken: the wait is short.
  std::optional<nanoseconds> due = wait(0ms);
  ASSERT_TRUE(due);
  EXPECT_LT(*due, 2ms);  // and what pacing left virtual time ahead
  // In the PAUSE: pin 0 a high output, the next event the PAUSE's end.
  due = wait(*due + 10ms);
  platform::BoardView v = board->view();
  EXPECT_EQ(v.program, 1u);
  EXPECT_EQ(v.state, BoardState::Running);
  EXPECT_TRUE(v.pins[0].output && v.pins[0].level);
  ASSERT_TRUE(due);
  EXPECT_NEAR(double(duration_cast<microseconds>(*due).count()), 90'500, 1'000);
  wait(*due + 1ms);
  EXPECT_EQ(board->view().state, BoardState::Sleeping);
  wait(1s);
  EXPECT_EQ(board->view().state, BoardState::Napping);
  // SERIN with no input: nothing time brings, so no wake.
  due = wait(200ms);
  EXPECT_EQ(board->view().state, BoardState::WaitingSerial);
  EXPECT_FALSE(due);
  const uint8_t x = 'x';
  ASSERT_TRUE(board->send_serial(std::span<const uint8_t>(&x, 1)));
  due = wait(50ms);
  v = board->view();
  EXPECT_EQ(v.state, BoardState::Ended);
  EXPECT_FALSE(due);
  EXPECT_FALSE(v.pins[0].level);
  EXPECT_EQ(interpreter->read_variable(34), 'x');  // B0
  // The time shown stops at the END.
  const uint64_t ended_at = v.module_ns;
  wait(1s);
  EXPECT_EQ(board->view().module_ns, ended_at);
  EXPECT_LT(ended_at, since_start());
}

TEST_F(BoardFixture, AFaultStopsTheModuleWithItsAddress) {
  download("PAUSE 10\nRETURN");
  wait(100ms);
  const platform::BoardView v = board->view();
  EXPECT_EQ(v.state, BoardState::Stopped);
  EXPECT_EQ(v.fault_reason, "RETURN without GOSUB");
  EXPECT_EQ(v.fault_address, 19 + 5 + 3 + 4);  // after PAUSE and its operand 10
  EXPECT_FALSE(board->run_due());
}

TEST_F(BoardFixture, OutsideLevelsAndPotsReachTheProgram) {
  download("again: B0 = PINS : POT 3, 255, B1 : PAUSE 10 : GOTO again");
  wait(10ms);
  EXPECT_TRUE(board->view().pins[3].pot_sweeps);
  board->set_outside_level(5, true);
  board->set_pot(3, 200);
  wait(50ms);
  platform::BoardView v = board->view();
  EXPECT_TRUE(v.pins[5].outside && v.pins[5].level && !v.pins[5].output);
  EXPECT_FALSE(v.pins[3].pot_sweeps);
  EXPECT_EQ(v.pins[3].pot, 200);
  EXPECT_EQ(interpreter->read_variable(34), 0x20);  // B0: pin 5
  EXPECT_EQ(interpreter->read_variable(35), 199);   // B1: 200 * 255 / 256
  board->set_outside_level(5, false);
  wait(50ms);
  EXPECT_EQ(interpreter->read_variable(34), 0);
}

TEST_F(BoardFixture, APressHoldsAnInputAtItsOtherLevelForAMoment) {
  // B1 counts the polls that saw pin 6 high, B2 those that saw pin 7 low.
  download(
      "again: IF PIN6 = 0 THEN low6\nB1 = B1 + 1\nlow6: IF PIN7 = 1 THEN high7\nB2 = B2 + 1\n"
      "high7: PAUSE 10 : GOTO again");
  wait(10ms);
  board->set_outside_level(7, true);
  wait(50ms);
  board->press(6);
  board->press(7);
  wait(50ms);
  platform::BoardView v = board->view();
  EXPECT_TRUE(v.pins[6].pressed && v.pins[6].outside && v.pins[6].level);
  EXPECT_TRUE(v.pins[7].pressed && !v.pins[7].outside);
  // Pressed again while held: held for the whole time from then.
  wait(50ms);
  board->press(6);
  wait(140ms);
  v = board->view();
  EXPECT_TRUE(v.pins[6].pressed && v.pins[6].level);
  EXPECT_FALSE(v.pins[7].pressed);
  EXPECT_TRUE(v.pins[7].outside);
  wait(20ms);
  v = board->view();
  EXPECT_FALSE(v.pins[6].pressed || v.pins[6].level);
  // Each poll takes a little over 10 ms: about 24 saw pin 6 held, 14 pin 7.
  EXPECT_NEAR(interpreter->read_variable(35), 24, 2);  // B1
  EXPECT_NEAR(interpreter->read_variable(36), 14, 2);  // B2
}

TEST_F(BoardFixture, ADownloadStartsWithTheInputsAsTheBoardBeganUnlessKept) {
  const std::string program = "again: B0 = PINS : POT 3, 255, B1 : PAUSE 10 : GOTO again";
  auto set_all = [&] {
    board->set_outside_level(5, true);
    board->set_pot(3, 200);
    board->press(6);
  };
  download(program);
  wait(10ms);
  set_all();
  download(program);
  wait(10ms);
  platform::BoardView v = board->view();
  EXPECT_FALSE(v.keep_inputs);
  EXPECT_FALSE(v.pins[5].outside || v.pins[6].outside || v.pins[6].pressed);
  EXPECT_TRUE(v.pins[3].pot_sweeps);
  // Kept: the levels and pots stay; a press is let go all the same.
  board->keep_inputs(true);
  set_all();
  download(program);
  wait(10ms);
  v = board->view();
  EXPECT_TRUE(v.keep_inputs);
  EXPECT_TRUE(v.pins[5].outside);
  EXPECT_FALSE(v.pins[6].pressed || v.pins[6].outside);
  EXPECT_EQ(v.pins[3].pot, 200);
  EXPECT_EQ(interpreter->read_variable(34), 0x20);  // B0: pin 5
  // Put back at once, the program running on.
  set_all();
  board->reset_inputs();
  wait(30ms);
  v = board->view();
  EXPECT_FALSE(v.pins[5].outside || v.pins[6].pressed);
  EXPECT_TRUE(v.pins[3].pot_sweeps);
  EXPECT_EQ(v.state, BoardState::Running);
  EXPECT_EQ(interpreter->read_variable(34), 0);
}

TEST_F(BoardFixture, ANewDownloadStartsTheRecordOfSeroutAndDebugAfresh) {
  download("SEROUT 1, N2400, (\"Hi\") : DEBUG B0 : END");
  wait(500ms);
  platform::BoardView v = board->view();
  EXPECT_EQ(v.serial_bytes, 2u);
  EXPECT_EQ(v.records, 1u);
  std::array<uint8_t, platform::ModuleBoard::kSerialKept> bytes{};
  ASSERT_EQ(board->serial_out(bytes), 2);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "Hi");
  platform::BoardRecord record{};
  EXPECT_TRUE(board->record(0, record));
  EXPECT_FALSE(board->record(1, record));
  download("END");
  wait(10ms);
  v = board->view();
  EXPECT_EQ(v.program, 2u);
  EXPECT_EQ(v.serial_bytes, 0u);
  EXPECT_EQ(v.records, 0u);
  EXPECT_EQ(v.state, BoardState::Ended);
}

}  // namespace
}  // namespace brimo::sim
