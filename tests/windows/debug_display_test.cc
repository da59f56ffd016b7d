// The DEBUG window over the simulated module: its height from the screen's
// rows, the activity indicator, records rendered and scrolled, records that
// are cut short or carry an unknown key.
#include "windows/debug_display.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/run_rig.hh"
#include "windows/download_window.hh"

namespace brimo::test {
namespace {

TEST(DebugRows, FromScreenRows) {
  const struct {
    uint8_t screen, rows;
  } cases[] = {{25, 15},  {43, 33}, {50, 40}, {60, 50}, {61, 50},
               {255, 50}, {12, 2},  {11, 1},  {10, 1},  {5, 50}};  // 5 - 10 wraps to 251 in 8 bits
  for (auto c : cases) EXPECT_EQ(debug_rows(c.screen), c.rows) << int(c.screen);
}

constexpr uint16_t kKey = 0x0456;

// W0 (B0 low, B1 high) in decimal on a row of its own.
CompileResult counter_program() {
  CompileResult result;
  result.program_bits = 300;
  uint16_t next = 0;
  add_debug_entry(result, kKey, {4, 50, 0, 2, 0}, next);
  add_debug_entry(result, kKey + 1, {1, 'C', 'L', 'S', 2, 0}, next);
  return result;
}
sim::RecordBytes counter(uint16_t n, uint16_t key = kKey) {
  return module_record(key, 0, uint8_t(n), uint8_t(n >> 8));
}

struct DebugRun {
  explicit DebugRun(std::vector<testing::ScriptedStep> steps, uint8_t rows = 25,
                    sim::WireModuleConfig config = {})
      : rig(config, std::move(steps), false, rows) {}

  // Runs the download and the display until `stop` says so at a poll; the
  // poll guard ends a display that never gets there.
  void run(const CompileResult& program, const std::function<bool()>& stop) {
    bool done = false;
    rig.host.polled.on_poll = [&, stop] {
      if (done) return;
      if (stop() || ++polls > 5000) {
        rig.host.keys.key('k');
        done = true;
      }
    };
    download_program(rig.console(), *rig.link, DownloadMode::Run, program);
  }
  std::string text_row(int r) { return rig.box_text(r, 0, 32); }

  RunRig rig;
  int polls = 0;
};

std::string row_of(const std::string& s) {
  return s + std::string(32 - s.size(), ' ');
}

TEST(DebugDisplay, TallScreenWindowScrollsItsRows) {
  std::vector<testing::ScriptedStep> steps;
  for (int i = 1; i <= 40; ++i) steps.push_back({500'000, counter(uint16_t(i))});
  DebugRun run(steps, 43);
  run.run(counter_program(), [&] {
    return run.rig.module_program->records_sent() == 40 && run.text_row(32) == row_of("40");
  });
  // 33 text rows: box 32 x 35 on 43 rows, origin row 5, hint row 39.
  const DialogBox& box = run.rig.console().box;
  EXPECT_EQ(box.height, 35);
  EXPECT_EQ(box.origin_row, 5);
  EXPECT_EQ(run.rig.host.screen.text(39, 24, 32), "Key Exit       \x04       DEBUG Run");
  EXPECT_EQ(run.rig.host.screen.at(38, 24).ch, 0xC4);  // the separator
  // 40 rows written into 33: the first 7 scrolled away.
  for (int r = 0; r < 33; ++r) EXPECT_EQ(run.text_row(r), row_of(std::to_string(r + 8))) << r;
  EXPECT_LT(run.polls, 5000);
}

TEST(DebugDisplay, FiftyRowScreenGivesFortyTextRows) {
  DebugRun run({{500'000, counter(1)}, {500'000, counter(2)}}, 50);
  run.run(counter_program(), [&] { return run.text_row(1) == row_of("2"); });
  // 40 text rows: box 32 x 42 on 50 rows, frame rows 4 to 47, origin (24, 5),
  // text rows 5 to 44, separator 45, hint row 46.
  const DialogBox& box = run.rig.console().box;
  EXPECT_EQ(box.height, 42);
  EXPECT_EQ(box.origin_row, 5);
  EXPECT_EQ(box.origin_col.value(), 24);
  testing::ScriptedDisplay& screen = run.rig.host.screen;
  EXPECT_EQ(screen.text(46, 24, 32), "Key Exit       \x04       DEBUG Run");
  EXPECT_EQ(screen.at(46, 24).attr, run.rig.colour(ColourRole::DialogKey));
  EXPECT_EQ(screen.at(46, 27).attr, run.rig.colour(ColourRole::DialogText));
  EXPECT_EQ(screen.at(46, 39).attr, run.rig.colour(ColourRole::DebugIdle));
  EXPECT_EQ(screen.at(46, 47).attr, run.rig.colour(ColourRole::TitleText));
  EXPECT_EQ(screen.at(45, 24).ch, 0xC4);
  EXPECT_EQ(screen.text(5, 24, 32), row_of("1"));
  EXPECT_EQ(screen.text(6, 24, 32), row_of("2"));
  EXPECT_EQ(screen.text(44, 24, 32), row_of(""));
  EXPECT_LT(run.polls, 5000);
}

TEST(DebugDisplay, ClsRecordClearsTheArea) {
  DebugRun run({{500'000, counter(7)},
                {500'000, counter(8)},
                {500'000, counter(0, kKey + 1)},
                {500'000, counter(9)}});
  run.run(counter_program(), [&] { return run.text_row(1) == row_of("9"); });
  EXPECT_EQ(run.text_row(0), row_of("CLS"));
  EXPECT_EQ(run.text_row(2), row_of(""));
  EXPECT_LT(run.polls, 5000);
}

TEST(DebugDisplay, IndicatorLightsWhileARecordArrives) {
  DebugRun run({{500'000, counter(1)}, {500'000, counter(2)}});
  // Hint row 21, indicator at column 24 + 15. Look at it between the bytes
  // of the transfer.
  int receive_seen = 0, idle_at_poll = 0, polls = 0;
  bool last_receive = false;
  run.rig.watch->on_access = [&] {
    const platform::Cell& ind = run.rig.cell(21, 39);
    bool receive = ind.ch == 0x04 && ind.attr == run.rig.colour(ColourRole::DebugReceive);
    if (receive && !last_receive) ++receive_seen;
    last_receive = receive;
  };
  run.run(counter_program(), [&] {
    ++polls;
    const platform::Cell& ind = run.rig.cell(21, 39);
    if (ind.ch == 0x04 && ind.attr == run.rig.colour(ColourRole::DebugIdle)) ++idle_at_poll;
    return run.text_row(1) == row_of("2");
  });
  EXPECT_EQ(receive_seen, 2);  // once per record, from its marker on
  EXPECT_EQ(idle_at_poll, polls);
}

TEST(DebugDisplay, AHandshakeReplyShowsNoRecordAgain) {
  // After the first record the module is asked for a new connection (the
  // line held at 0 from outside); in record mode its handshake marker is
  // answered and the version byte read. That is no record: the last one is
  // not rendered a second time.
  DebugRun run({{500'000, counter(1)}, {500'000'000, counter(2)}});
  bool held = false;
  int polls_after = 0;
  run.run(counter_program(), [&] {
    if (!held && run.text_row(0) == row_of("1")) {
      run.rig.sim().port(sim::kSimulatedModuleSlot).set_line(false);
      held = true;
    }
    if (run.rig.module->stage() == sim::WireModule::Stage::AwaitDownload) ++polls_after;
    return polls_after > 3;
  });
  EXPECT_TRUE(held);
  EXPECT_GT(polls_after, 3);
  EXPECT_EQ(run.rig.module->connections(), 2);
  EXPECT_EQ(run.text_row(0), row_of("1"));
  EXPECT_EQ(run.text_row(1), row_of(""));
}

TEST(DebugDisplay, CutRecordsAndUnknownKeysShowNothing) {
  {
    sim::WireModuleConfig config;
    config.faults.cut_record_after = 20;
    // Records far enough apart that a cut one times out before the next.
    DebugRun run({{50'000'000, counter(1)}, {50'000'000, counter(2)}}, 25, config);
    run.run(counter_program(),
            [&] { return run.rig.module_program->records_sent() == 2 && run.polls > 20; });
    for (int r = 0; r < 15; ++r) EXPECT_EQ(run.text_row(r), row_of("")) << r;
    EXPECT_EQ(run.rig.host.keys.pending(), 0u);
  }
  {
    DebugRun run({{500'000, counter(1, 0x1111)}, {500'000, counter(2)}});
    run.run(counter_program(), [&] { return run.text_row(0) == row_of("2"); });
    EXPECT_EQ(run.text_row(1), row_of(""));
    EXPECT_LT(run.polls, 5000);
  }
}

}  // namespace
}  // namespace brimo::test
