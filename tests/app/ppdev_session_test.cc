// brimo on real printer ports, their system calls replaced by a model whose
// cable leads to the wire-level module, with the link's idle work as
// make_real_host gives it. The display shows only what a refresh showed, and
// nothing but the link's waits refresh it: so the Run window's stages, each
// progress cell and the DEBUG rows reach the display while the link is busy,
// with no key wait. An ending signal during the port scan ends brimo with
// the emergency copy written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "app/program.hh"
#include "app/real_host.hh"
#include "disk/posix_dos_files.hh"
#include "fixtures/model_ppdev.hh"
#include "fixtures/program_fixture.hh"
#include "fixtures/run_rig.hh"
#include "simulator/interpreter.hh"
#include "simulator/wire_module.hh"
#include "terminal/terminal_signals.hh"

namespace brimo::test {
namespace {

struct PpdevSession {
  explicit PpdevSession(bool with_module) {
    auto access = std::make_unique<ModelPpdev>(std::array<bool, 4>{true, false, false, false});
    model = access.get();
    if (with_module) model->devices[0] = &module;
    ModuleLink link = choose_module_link(std::move(access), link_idle(host.screen));
    ports = dynamic_cast<ports::PpdevPorts*>(link.ports.get());
    host.link_ports = std::move(link.ports);
    host.file_services = std::make_unique<disk::PosixDosFiles>(dir.path);
    program = std::make_unique<Program>(host);
  }
  void run() {
    try {
      run_program(*program, "\r");
    } catch (const testing::ScriptEnd&) {
    }
  }
  // What the last refresh showed of a run of cells.
  std::string shown(int row, int col, int count) { return host.screen.shown_text(row, col, count); }
  uint8_t shown_attr(int row, int col) {
    return host.screen.shown.empty() ? 0 : host.screen.shown[size_t(row) * 80 + size_t(col)].attr;
  }
  uint8_t colour(ColourRole role) { return program->console.screen.colour(role); }

  sim::WireModule module{{}, std::make_unique<sim::Interpreter>()};
  testing::TempDir dir;
  RunHost host;
  ModelPpdev* model = nullptr;
  ports::PpdevPorts* ports = nullptr;
  std::unique_ptr<Program> program;
};

TEST(PpdevSession, TheLinksWaitsShowTheRunWindowAndTheDebugRows) {
  PpdevSession s(true);
  ASSERT_NE(s.ports, nullptr);
  s.host.keys.type("FOR B0 = 1 TO 3\rDEBUG B0\rNEXT\rEND").key(key::AltR);

  // The download window is 32 x 3 at (24, 12): bar on row 12, stage on 14.
  // The DEBUG window's text rows start at row 5.
  bool connecting = false, downloading = false;
  std::set<int> cells;  // progress cells shown, counted at each look
  int debug_rows = 0;   // "B0 = 1" to "B0 = n" shown
  int waits_at_start = -1;
  bool waited_meanwhile = false;
  s.model->on_access = [&] {
    if (waits_at_start < 0) waits_at_start = s.host.keys.waits;
    waited_meanwhile = waited_meanwhile || s.host.keys.waits != waits_at_start;
    const std::string stage = s.shown(14, 24, 14);
    if (stage == "Connecting... " && s.module.chars_received() == 0) connecting = true;
    if (stage == "Downloading...") {
      downloading = true;
      // A drawn cell has a progress colour; the bar's back is DialogText.
      int n = 0;
      for (int c = 0; c < 32; ++c)
        n += s.shown_attr(12, 24 + c) != s.colour(ColourRole::DialogText) ? 1 : 0;
      cells.insert(n);
    }
    while (debug_rows < 3 &&
           s.shown(5 + debug_rows, 24, 6) == "B0 = " + std::to_string(debug_rows + 1))
      ++debug_rows;
  };
  int polls = 0;
  bool ended = false;
  s.host.polled.on_poll = [&] {
    if (ended || (debug_rows < 3 && ++polls < 20000)) return;
    s.host.keys.key('x');
    ended = true;
  };
  s.run();

  EXPECT_TRUE(connecting);
  EXPECT_TRUE(downloading);
  // Every cell was shown on its own before the next one was drawn.
  for (int n = 1; n <= 32; ++n) EXPECT_TRUE(cells.count(n)) << n << " cells";
  EXPECT_EQ(debug_rows, 3);
  EXPECT_LT(polls, 20000);
  EXPECT_FALSE(waited_meanwhile);
  // Real-time scheduling was asked for and given back for every transfer.
  EXPECT_GT(s.model->entered, 1);
  EXPECT_EQ(s.model->entered, s.model->left);
  EXPECT_FALSE(s.ports->in_transfer());
  EXPECT_EQ(s.model->odd_data_values, 0);
}

// Runs in the death test's child: signal state lasts for the process. The
// result is 0 when everything held, otherwise bits that say what did not.
int term_during_scan() {
  alarm(20);  // a scan that nothing ends fails the test instead of hanging it
  terminal::install_signal_handlers();
  // No module: the scan would go on for 5 s of the model's clock.
  PpdevSession s(false);
  s.dir.write("PROG.BAS", "");
  s.host.keys.type("END").key(key::AltR);
  uint64_t scan_began = 0;
  uint64_t raised_at = 0;
  s.model->on_access = [&] {
    if (scan_began == 0 && s.ports->in_transfer()) scan_began = s.model->now();
    if (scan_began != 0 && raised_at == 0 && s.model->now() - scan_began > 1'000'000'000) {
      raised_at = s.model->now();
      raise(SIGTERM);
    }
  };
  int code = -1;
  try {
    code = run_program(*s.program, "prog\r");
  } catch (...) {
    return 64;
  }
  int failed = 0;
  if (code != 0 || raised_at == 0) failed |= 1;
  // Acted on at the link's next idle moment, well before the scan's end.
  if (s.model->now() - raised_at > 10'000'000) failed |= 2;
  if (s.dir.read("PROG.BAS.SAV") != "END") failed |= 4;
  char dir[PATH_MAX];
  const std::string said = "brimo: the unsaved text was written to " +
                           std::string(realpath(s.dir.path.c_str(), dir) ? dir : "?") +
                           "/PROG.BAS.SAV\r\n";
  if (s.host.screen.console_output.find(said) == std::string::npos) failed |= 8;
  if (s.model->entered != 1 || s.model->left != 1 || s.ports->in_transfer()) failed |= 16;
  if (s.host.screen.full_screen_exits != 1) failed |= 32;
  return failed;
}

TEST(PpdevSessionDeathTest, ATermDuringThePortScanEndsBrimoWithTheEmergencyCopy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(term_during_scan()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brimo::test
