// Alt-R and Alt-P in whole sessions of the editor loop, on the unpaced
// simulated ports with the module running the compiled program: the DEBUG
// window with the program's values, the key that ends it kept from the
// text and keys typed during the download dropped, the final prompt of a
// program without DEBUG, the Pot tool following the simulated pot, and the
// editor drawn again afterwards.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/program.hh"
#include "fixtures/run_rig.hh"
#include "simulator/interpreter.hh"
#include "simulator/surroundings.hh"

namespace brimo::test {
namespace {

class RunSession : public ::testing::Test {
 protected:
  RunSession() {
    auto processor = std::make_unique<sim::Interpreter>(surroundings);
    auto simulated = sim::make_simulated_module_ports(ports::Pacing::Unpaced, std::move(processor));
    sim = simulated.get();
    host.link_ports = std::move(simulated);
    program = std::make_unique<Program>(host);
  }
  void run() {
    try {
      run_program(*program, "\r");
    } catch (const testing::ScriptEnd&) {
    }
  }
  std::string text() {
    std::string s;
    const TextBuffer& t = program->editor.text;
    for (uint16_t i = 0; i < t.text_length(); ++i) s.push_back(char(t.char_at(i)));
    return s;
  }
  bool screen_has(const std::string& s) {
    for (int r = 0; r < 25; ++r)
      if (host.screen.row_text(r).find(s) != std::string::npos) return true;
    return false;
  }

  sim::Surroundings surroundings;
  RunHost host;
  ports::SimulatedPorts* sim;
  std::unique_ptr<Program> program;
};

TEST_F(RunSession, DebugValuesThenAKeyBackToTheEditor) {
  const std::string source = "FOR B0 = 1 TO 5\rDEBUG B0\rNEXT\rEND";
  host.keys.type(source).key(key::AltR);
  std::vector<std::string> rows;
  bool stopped = false;
  host.polled.on_poll = [&] {
    if (stopped || host.screen.text(9, 24, 6) != "B0 = 5") return;
    for (int r = 5; r < 20; ++r) rows.push_back(host.screen.text(r, 24, 32));
    host.keys.key('x');  // ends the display; must not reach the text
    stopped = true;
  };
  int editor_waits = 0;
  bool window_gone = false;
  host.keys.on_wait = [&] {
    ++editor_waits;
    window_gone = !screen_has("DEBUG Run");
  };
  run();
  ASSERT_TRUE(stopped);
  ASSERT_EQ(rows.size(), 15u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(rows[i], "B0 = " + std::to_string(i + 1) + std::string(26, ' ')) << i;
  EXPECT_EQ(rows[5], std::string(32, ' '));
  EXPECT_EQ(editor_waits, 1);  // the editor's next wait, after its redraw
  EXPECT_TRUE(window_gone);
  EXPECT_TRUE(screen_has("DEBUG B0"));
  std::string want;
  for (char c : source) want.push_back(c == '\r' ? '\0' : c);
  EXPECT_EQ(text(), want);
}

TEST_F(RunSession, KeysTypedDuringTheDownloadLeaveTheDebugWindowOpen) {
  const std::string source = "FOR B0 = 1 TO 3\rDEBUG B0\rNEXT\rEND";
  // Typed before the download is done: the DEBUG window must not take them.
  host.keys.type(source).key(key::AltR).type("q").key(key::Esc);
  std::string third;
  bool stopped = false;
  host.polled.on_poll = [&] {
    if (stopped || host.screen.text(7, 24, 6) != "B0 = 3") return;
    third = host.screen.text(7, 24, 32);
    host.keys.key('x');
    stopped = true;
  };
  run();
  ASSERT_TRUE(stopped) << "the DEBUG window closed before the values came";
  EXPECT_EQ(third, "B0 = 3" + std::string(26, ' '));
  std::string want;
  for (char c : source) want.push_back(c == '\r' ? '\0' : c);
  EXPECT_EQ(text(), want);
}

TEST_F(RunSession, ProgramWithoutDebugEndsAtHitAnyKey) {
  host.keys.type("HIGH 3\rEND").key(key::AltR);
  int waits = 0;
  std::string prompt;
  host.keys.on_wait = [&] {
    if (++waits == 1) {
      prompt = host.screen.text(14, 24, 32);
      host.keys.key(' ');
    }
  };
  run();
  EXPECT_EQ(prompt, "Hit any key" + std::string(18, ' ') + "Run");
  EXPECT_EQ(waits, 2);
  EXPECT_FALSE(screen_has("Hit any key"));
  EXPECT_FALSE(sim->in_transfer());
}

TEST_F(RunSession, PotToolFollowsTheSweepingPot) {
  host.keys.key(key::AltP).key('5').key(key::Enter);
  std::set<std::string> scales;
  bool stopped = false;
  int polls = 0;
  host.polled.on_poll = [&] {
    if (stopped || host.screen.text(14, 24, 5) != "SPACE") return;
    scales.insert(host.screen.text(12, 24, 17));
    if (scales.size() >= 4 || ++polls > 3000) {
      host.keys.key(key::Esc);
      stopped = true;
    }
  };
  bool window_gone = false;
  host.keys.on_wait = [&] { window_gone = !screen_has("Scale ="); };
  run();
  EXPECT_GE(scales.size(), 4u);
  for (const std::string& s : scales) EXPECT_TRUE(s.starts_with("  Scale = ")) << s;
  EXPECT_TRUE(window_gone);
  // The built-in program went in with pin 5 at EEPROM address 0.
  EXPECT_EQ(program->compiler.result.image[255], 5);
}

}  // namespace
}  // namespace brimo::test
