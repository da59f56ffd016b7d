// The simulated module as a board, downloaded by the link with a compiled
// program, on a paced simulated PC whose wall clock the test moves: the
// background work says how long until the module's next event and nothing while it waits for what
// time does not bring, the view follows the program (running, sleeping, napping, waiting for SERIN,
// ended, stopped), input levels and pots set from outside reach it, and a new download starts the
// board's record of SEROUT and DEBUG afresh.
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
