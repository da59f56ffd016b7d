// Stepping through programs on the simulated board, as the stepping keys
// drive it: each case is a small program, the breakpoints set on its lines
// before the download, and a script of controls, each followed by where the
// board says the program is (the line of the statement it runs next, or of
// the one whose time is passing) and why it is held. Then the speeds, the
// time a halted program stands still, the reset and the wakes it costs.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/paced_board.hh"
#include "image/variable_code.hh"

namespace brimo::sim {
namespace {

using namespace std::chrono;
using platform::BoardHalt;
using platform::BoardState;
using platform::BoardStep;

struct SteppingCase {
  const char* name;
  const char* source;
  std::vector<int> breakpoints;  // lines
  bool halt_at_start;
  // Controls, each "control=where" (or the control alone, or "=where"):
  // into, over, out, cont, to:LINE, reset, pause, wait:MS (wall time
  // passes), serin:TEXT; then where it is: LINE
  // (halted before that line's statement), LINE+ (halted inside it, time
  // left), LINE/bp (halted there on a breakpoint), run, serin:LINE (waiting
  // for input there), end:LINE, fault:LINE. A word VAR?VALUE checks a
  // variable.
  const char* script;
  // Started running to this line instead (0: as halt_at_start says).
  int start_to = 0;
};

void PrintTo(const SteppingCase& c, std::ostream* os) {
  *os << c.name;
}

struct Stepping : test::BoardFixture, ::testing::WithParamInterface<SteppingCase> {
  // Where the board says the program is, in the script's words.
  std::string where() {
    const platform::BoardView v = board->view();
    auto line = [&](uint16_t bit) {
      const std::optional<StatementPlace> place = result->source.statement_at(BitAddress(bit));
      return place ? std::to_string(place->line) : "bit " + std::to_string(bit);
    };
    switch (v.state) {
      case BoardState::Halted:
        if (v.busy_left_ns > 0) return line(v.busy_address) + "+";
        return line(v.pc) + (v.halt == BoardHalt::Breakpoint ? "/bp" : "");
      case BoardState::Running:
      case BoardState::Sleeping:
      case BoardState::Napping:
        return "run";
      case BoardState::WaitingSerial:
        return "serin:" + line(interpreter->pc());
      case BoardState::Ended:
        return "end:" + line(v.pc);
      case BoardState::Stopped:
        return "fault:" + line(v.fault_address);
      case BoardState::NoProgram:
        break;
    }
    return "none";
  }
  // A program that runs on its own runs for up to two seconds of wall time.
  void settle() {
    for (int i = 0; i < 100; ++i) {
      const BoardState s = board->view().state;
      if (s != BoardState::Running && s != BoardState::Sleeping && s != BoardState::Napping) return;
      wait(20ms);
    }
  }
  uint16_t value_of(const std::string& name) {
    for (int code = 0; code < image::kVariableCodes; ++code)
      if (image::decode_variable(uint8_t(code)).name.view() == name)
        return interpreter->read_variable(uint8_t(code));
    ADD_FAILURE() << "no variable " << name;
    return 0;
  }
  void control(const std::string& c) {
    if (c == "into") {
      board->step(BoardStep::Into);
    } else if (c == "over") {
      board->step(BoardStep::Over);
    } else if (c == "out") {
      board->step(BoardStep::Out);
    } else if (c == "cont") {
      board->resume();
    } else if (c == "reset") {
      EXPECT_TRUE(board->reset());
    } else if (c == "pause") {
      board->pause();
    } else if (c.rfind("to:", 0) == 0) {
      const int line = std::stoi(c.substr(3));
      board->run_to(result->source.statement_from_line(uint16_t(line))->bit.value());
    } else if (c.rfind("wait:", 0) == 0) {
      wait(milliseconds(std::stoi(c.substr(5))));
      return;
    } else if (c.rfind("serin:", 0) == 0) {
      const std::string text = c.substr(6);
      board->send_serial(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
      wait(1ms);
    } else {
      FAIL() << "no control " << c;
    }
    settle();
  }

  const CompileResult* result = nullptr;
};

TEST_P(Stepping, GoesWhereTheControlsSay) {
  const SteppingCase& c = GetParam();
  result = &compile(c.source);
  std::vector<uint16_t> bits;
  for (int line : c.breakpoints)
    bits.push_back(result->source.statement_from_line(uint16_t(line))->bit.value());
  board->set_breakpoints(bits);
  if (c.halt_at_start) board->halt_at_start(true, std::nullopt);
  if (c.start_to > 0)
    board->halt_at_start(true,
                         result->source.statement_from_line(uint16_t(c.start_to))->bit.value());
  ASSERT_TRUE(download_image(*link, result->image).started());
  wait(5ms);
  settle();
  std::istringstream script(c.script);
  std::string word;
  int n = 0;
  while (script >> word) {
    SCOPED_TRACE("word " + std::to_string(++n) + ": " + word);
    if (const size_t q = word.find('?'); q != std::string::npos) {
      EXPECT_EQ(value_of(word.substr(0, q)), std::stoi(word.substr(q + 1)));
      continue;
    }
    const size_t eq = word.find('=');
    if (eq != 0) control(word.substr(0, eq));
    if (eq != std::string::npos) {
      EXPECT_EQ(where(), word.substr(eq + 1));
    }
  }
}

const SteppingCase kCases[] = {
    {"IntoAndOverAGosub",
     "GOSUB sub\nB0 = 1\nEND\nsub: B1 = 2\nRETURN",
     {},
     true,
     "=1 over=2 B1?2 reset=1 B1?0 into=4 into=5 into=2 into=3 into=end:3"},
    {"OutOfAGosub",
     "GOSUB sub\nB0 = 1\nEND\nsub: B1 = 2\nB2 = 3\nRETURN",
     {},
     true,
     "=1 into=4 out=2 B2?3"},
    // Over a RETURN: back at the GOSUB's depth, after it.
    {"OverTheReturn",
     "GOSUB sub\nB0 = 1\nEND\nsub: B1 = 2\nRETURN",
     {},
     true,
     "=1 into=4 into=5 over=2"},
    // A breakpoint inside what a step over runs halts it there.
    {"OverStopsAtABreakpointInside",
     "GOSUB a\nEND\na: GOSUB b\nRETURN\nb: B0 = 1\nB1 = 1\nRETURN",
     {6},
     true,
     "=1 into=3 over=6/bp out=4 out=2"},
    // Out at the outermost level runs on, as continue does.
    {"OutAtTheTopRunsOn", "B0 = 1\nB1 = 2\nEND", {}, true, "=1 out=end:3"},
    {"ForNextRoundTwice",
     "FOR B0 = 1 TO 2\nB1 = B1 + B0\nNEXT\nEND",
     {},
     true,
     "=1 into=2 into=3 into=2 B0?2 into=3 into=4 B1?3 into=end:4"},
    {"IfThenJumpsOrNot",
     "B0 = 1\nIF B0 = 1 THEN yes\nB1 = 1\nyes: B2 = 1\nIF B0 = 2 THEN yes\nEND",
     {},
     true,
     "=1 into=2 into=4 into=5 into=6 B1?0"},
    {"BranchAndGoto",
     "B0 = 1\nBRANCH B0, (a, b)\nEND\na: END\nb: GOTO c\nEND\nc: B1 = 1\nEND",
     {},
     true,
     "=1 into=2 into=5 into=7"},
    {"RunToTheCursorAndRoundTheLoop",
     "FOR B0 = 1 TO 3\nB1 = B1 + 1\nNEXT\nB2 = 1\nEND",
     {},
     true,
     "=1 to:2=2 B0?1 to:2=2 B0?2 to:4=4 B1?3"},
    // A breakpoint on a line without a statement acts at the next one.
    {"BreakpointOnAComment", "B0 = 1\n' a comment\nB1 = 2\nEND", {2}, false, "=3/bp B0?1 B1?0"},
    {"BreakpointOnALabelLine", "GOTO x\nB0 = 9\nx:\nB1 = 1\nEND", {3}, false, "=4/bp B0?0"},
    {"BreakpointOnTheLastLine", "B0 = 1\nB1 = 2\n' the end", {3}, false, "=3/bp B1?2 cont=end:3"},
    {"BreakpointInALoopHaltsEachRound",
     "again: B0 = B0 + 1\nGOTO again",
     {1},
     false,
     "=1/bp B0?0 cont=1/bp B0?1 cont=1/bp B0?2 into=2"},
    // Paused during a PAUSE: held inside it, the rest of its time to come.
    {"PauseDuringAPause",
     "B0 = 1\nPAUSE 5000\nB0 = 2\nEND",
     {},
     false,
     "=run wait:1000 pause=2+ wait:10000 =2+ B0?1 into=3 B0?1 into=4 B0?2"},
    {"PauseDuringASerin",
     "SERIN 1, N2400, B0\nB1 = B0\nEND",
     {},
     false,
     "=serin:1 pause=1 serin:A =1 B0?0 into=2 B0?65 into=3 B1?65"},
    // Continuing a halt in a SERIN that has no input waits there again.
    {"ContinueIntoAWaitingSerin",
     "SERIN 1, N2400, B0\nEND",
     {1},
     false,
     "=1/bp cont=serin:1 serin:B =end:2 B0?66"},
    {"FiveNestedGosubsStopAtTheFifth",
     "GOSUB a\nEND\na: GOSUB b\nRETURN\nb: GOSUB c\nRETURN\nc: GOSUB d\nRETURN\nd: GOSUB "
     "e\nRETURN\n"
     "e: RETURN",
     {},
     false,
     "=fault:9"},
    {"AFaultIsWhereItHappened", "B0 = 1\nRETURN", {}, true, "=1 into=2 into=fault:2 into=fault:2"},
    // Run to a line from the start, a breakpoint before it still halting.
    {"FromTheStartToALine",
     "FOR B0 = 1 TO 3\nB1 = B1 + 1\nNEXT\nB2 = 1\nEND",
     {},
     false,
     "=4 B1?3 into=5",
     4},
    {"FromTheStartToALinePastABreakpoint",
     "B0 = 1\nB1 = 1\nB2 = 1\nEND",
     {2},
     false,
     "=2/bp cont=end:4",
     3},
};

INSTANTIATE_TEST_SUITE_P(Programs, Stepping, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SteppingCase>& info) {
                           return std::string(info.param.name);
                         });

using SteppingBoard = test::BoardFixture;

TEST_F(SteppingBoard, TheFifthGosubNamesItsFault) {
  download("GOSUB a\na: GOSUB b\nb: GOSUB c\nc: GOSUB d\nd: GOSUB e\ne: RETURN");
  wait(100ms);
  const platform::BoardView v = board->view();
  ASSERT_EQ(v.state, BoardState::Stopped);
  EXPECT_EQ(v.fault_reason, "GOSUB nested too deep");
  EXPECT_EQ(compiler->result.source.statement_at(BitAddress(v.fault_address))->line, 5);
  EXPECT_EQ(v.return_count, 4);
}

// A halted program's time stands still and costs no wake; slowed down it
// runs a tenth or a hundredth of the wall's time; as fast as it can, far
// more. A DEBUG takes as long as its record on the cable at every speed.
TEST_F(SteppingBoard, SpeedsAndTheTimeOfAHalt) {
  board->halt_at_start(true, std::nullopt);
  download("again: PAUSE 10\nGOTO again");
  wait(5ms);
  const uint64_t at_halt = board->view().module_ns;
  EXPECT_FALSE(board->run_due());
  wait(3s);
  EXPECT_EQ(board->view().module_ns, at_halt);
  struct Rate {
    platform::BoardSpeed speed;
    double low, high;  // module time per wall time
  };
  for (const Rate& r : {Rate{platform::BoardSpeed::RealTime, 0.95, 1.05},
                        Rate{platform::BoardSpeed::Tenth, 0.095, 0.105},
                        Rate{platform::BoardSpeed::Hundredth, 0.0095, 0.0105},
                        Rate{platform::BoardSpeed::Fastest, 10, 1e9}}) {
    board->set_speed(r.speed);
    board->resume();
    const uint64_t before = board->view().module_ns;
    for (int i = 0; i < 20; ++i) wait(100ms);
    const double rate = double(board->view().module_ns - before) / 2e9;
    EXPECT_GE(rate, r.low) << int(r.speed);
    EXPECT_LE(rate, r.high) << int(r.speed);
    board->pause();
    EXPECT_EQ(board->view().state, BoardState::Halted);
  }
}

TEST_F(SteppingBoard, ADebugTakesItsRecordsTimeAtEverySpeed) {
  for (platform::BoardSpeed speed : {platform::BoardSpeed::RealTime, platform::BoardSpeed::Tenth,
                                     platform::BoardSpeed::Fastest}) {
    board->set_speed(speed);
    board->halt_at_start(true, std::nullopt);
    download("DEBUG B0\nEND");
    wait(5ms);
    board->resume();
    for (int i = 0; i < 200 && board->view().state != BoardState::Ended; ++i) wait(10ms);
    ASSERT_EQ(board->view().state, BoardState::Ended) << int(speed);
    // Two instructions and a record of 53 characters at 4800 bit/s.
    EXPECT_NEAR(double(board->view().module_ns) / 1e6, 0.5 + 53 * 10 / 4.8, 2.0) << int(speed);
  }
}

TEST_F(SteppingBoard, AResetStartsAgainWithTheInputsAndPotsAsTheyWere) {
  download("again: B0 = B0 + 1 : POT 2, 255, B1 : SEROUT 1, N2400, (\"x\") : PAUSE 10\nGOTO again");
  wait(10ms);
  board->set_outside_level(3, true);
  board->set_pot(2, 300);
  wait(200ms);
  ASSERT_GT(board->view().ram[2], 5);  // B0
  ASSERT_GT(board->view().serial_bytes, 0u);
  ASSERT_TRUE(board->reset());
  const platform::BoardView v = board->view();
  EXPECT_EQ(v.state, BoardState::Halted);
  EXPECT_EQ(v.halt, BoardHalt::Reset);
  EXPECT_EQ(v.pc, image::kProgramStartBit);
  EXPECT_EQ(v.ram[2], 0);
  EXPECT_EQ(v.module_ns, 0u);
  EXPECT_EQ(v.serial_bytes, 0u);
  EXPECT_FALSE(v.pins[3].outside);
  EXPECT_TRUE(v.pins[2].pot_sweeps);
  EXPECT_FALSE(board->run_due());
  // Kept, they stay as the user set them.
  board->keep_inputs(true);
  board->set_outside_level(3, true);
  board->set_pot(2, 300);
  ASSERT_TRUE(board->reset());
  EXPECT_TRUE(board->view().pins[3].outside);
  EXPECT_EQ(board->view().pins[2].pot, 300);
}

TEST_F(SteppingBoard, NoResetWithoutAProgram) {
  EXPECT_FALSE(board->reset());
  EXPECT_EQ(board->view().state, BoardState::NoProgram);
}

}  // namespace
}  // namespace brimo::sim
