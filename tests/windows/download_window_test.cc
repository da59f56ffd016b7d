// The download window over the unpaced simulated ports with the wire-level
// module: the window, the progress bar, the three errors, the final prompt,
// the hand-over to the DEBUG display, and what reaches the module.
#include "windows/download_window.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/run_rig.hh"

namespace brimo::test {
namespace {

using Cells = std::vector<platform::Cell>;

CompileResult image_of_every_value(uint16_t program_bits) {
  CompileResult result;
  for (int i = 0; i < 256; ++i) result.image[i] = uint8_t(i * 167 + 13);
  result.program_bits = program_bits;
  return result;
}

class DownloadTest : public ::testing::Test {
 protected:
  void make(sim::WireModuleConfig config = {}, std::vector<testing::ScriptedStep> steps = {}) {
    rig = std::make_unique<RunRig>(config, std::move(steps));
    // The final prompt waits for a new key: answer it there, after noting
    // what the screen shows and whether a transfer runs at that moment.
    rig->host.keys.on_wait = [this] {
      ++prompts;
      outside_transfer_at_prompt = !rig->sim().in_transfer();
      rig->host.keys.key('x');
    };
  }
  std::optional<LinkPort> run(DownloadMode mode, const CompileResult& result) {
    return download_program(rig->console(), *rig->link, mode, result);
  }
  void expect_error_line(int leading, const std::string& message) {
    std::string want = std::string(leading, ' ') + "ERROR \x04 " + message;
    ASSERT_EQ(want.size(), 32u);
    EXPECT_EQ(rig->box_text(0, 0, 32), want);
    for (int c = 0; c < 32; ++c)
      EXPECT_EQ(rig->box_cell(0, c).attr,
                rig->colour(c < leading ? ColourRole::DialogText : ColourRole::ErrorText))
          << "column " << c;
  }
  void expect_prompt(const std::string& title) {
    EXPECT_EQ(rig->box_text(2, 0, 32), "Hit any key" + std::string(18, ' ') + title);
    for (int c = 0; c < 11; ++c)
      EXPECT_EQ(rig->box_cell(2, c).attr, rig->colour(ColourRole::DialogKey));
    for (int c = 11; c < 14; ++c)
      EXPECT_EQ(rig->box_cell(2, c).attr, rig->colour(ColourRole::DialogText));
    for (int c = 29; c < 32; ++c)
      EXPECT_EQ(rig->box_cell(2, c).attr, rig->colour(ColourRole::TitleText));
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(outside_transfer_at_prompt);
    EXPECT_TRUE(!rig->sim().in_transfer());
    EXPECT_EQ(rig->host.keys.pending(), 0u);  // the prompt's key was consumed
  }
  void expect_no_access_outside_transfers() {
    EXPECT_EQ(rig->watch->accesses_outside_transfer, 0u);
  }

  std::unique_ptr<RunRig> rig;
  int prompts = 0;
  bool outside_transfer_at_prompt = false;
};

TEST_F(DownloadTest, NoModuleReportsHardwareNotFoundAfterFiveSeconds) {
  sim::WireModuleConfig config;
  config.faults.absent = true;
  make(config);
  EXPECT_FALSE(run(DownloadMode::Run, image_of_every_value(24)));
  const uint64_t ns = rig->sim().time().now_ns();
  EXPECT_GT(ns, 4'900'000'000u);
  EXPECT_LT(ns, 5'300'000'000u);
  // The window: 32 x 3 in the middle of 80 x 25.
  EXPECT_EQ(rig->console().box.origin_col.value(), 24);
  EXPECT_EQ(rig->console().box.origin_row, 12);
  expect_error_line(3, "Hardware not found   ");
  expect_prompt("Run");
  expect_no_access_outside_transfers();
}

TEST_F(DownloadTest, VersionBytesOutsideElevenToFourteenAreRefused) {
  for (uint8_t version : {0x10, 0x15, 0x00, 0xFF}) {
    SCOPED_TRACE(version);
    sim::WireModuleConfig config;
    config.version = version;
    make(config);
    prompts = 0;
    EXPECT_FALSE(run(DownloadMode::Run, image_of_every_value(24)));
    expect_error_line(0, "Firmware not version 1.1");
    expect_prompt("Run");
    EXPECT_EQ(rig->module->chars_received(), 0u);  // nothing sent after the handshake
    expect_no_access_outside_transfers();
  }
}

TEST_F(DownloadTest, AcceptedVersionsDownloadAndStartTheProgram) {
  for (uint8_t version : {0x11, 0x12, 0x13, 0x14}) {
    SCOPED_TRACE(version);
    sim::WireModuleConfig config;
    config.version = version;
    make(config);
    prompts = 0;
    const CompileResult result = image_of_every_value(24);
    EXPECT_FALSE(run(DownloadMode::Run, result));
    rig->settle();
    EXPECT_EQ(rig->module->stage(), sim::WireModule::Stage::Running);
    ASSERT_EQ(rig->module_program->starts(), 1);
    for (int a = 0; a < 256; ++a)
      EXPECT_EQ(rig->module_program->started_with()[a], result.image[255 - a]) << a;
    EXPECT_EQ(rig->module->chars_received(), 1u + 256u + 1u);  // 0xAA, the image, 0xFF
    expect_prompt("Run");
    expect_no_access_outside_transfers();
  }
}

// Row 0 of the window as it stands now.
Cells row0(RunRig& rig) {
  Cells cells;
  for (int c = 0; c < 32; ++c) cells.push_back(rig.box_cell(0, c));
  return cells;
}

TEST_F(DownloadTest, WrongAnswerAtAddress17StopsAfterThreeCells) {
  sim::WireModuleConfig config;
  config.faults.wrong_answer_at = 17;
  make(config);
  // The bar as it stands once the module has taken address 17.
  Cells bar_at_failure;
  const CompileResult result = image_of_every_value(24);
  rig->watch->on_access = [&] {
    if (bar_at_failure.empty() && rig->module->chars_received() == 1 + 18)
      bar_at_failure = row0(*rig);
  };
  EXPECT_FALSE(run(DownloadMode::Run, result));
  ASSERT_EQ(bar_at_failure.size(), 32u);
  for (int c = 0; c < 32; ++c) {
    EXPECT_EQ(bar_at_failure[c].ch, 0xB1) << c;
    EXPECT_EQ(bar_at_failure[c].attr,
              rig->colour(c < 3 ? ColourRole::ProgressOther : ColourRole::DialogText))
        << "cell " << c;
  }
  expect_error_line(2, "EEPROM verify failed  ");
  expect_prompt("Run");
  // Addresses 0 to 17 went out after 0xAA, and nothing after them: no 0xFF.
  EXPECT_EQ(rig->module->chars_received(), 1u + 18u);
  EXPECT_EQ(rig->module->stage(), sim::WireModule::Stage::Downloading);
  EXPECT_EQ(rig->module_program->starts(), 0);
  expect_no_access_outside_transfers();
}

TEST_F(DownloadTest, LostAnswerIsHardwareNotFound) {
  sim::WireModuleConfig config;
  config.faults.no_answer_at = 40;
  make(config);
  Cells bar_at_failure;
  rig->watch->on_access = [&] {
    if (bar_at_failure.empty() && rig->module->chars_received() == 1 + 41)
      bar_at_failure = row0(*rig);
  };
  EXPECT_FALSE(run(DownloadMode::Run, image_of_every_value(24)));
  ASSERT_EQ(bar_at_failure.size(), 32u);
  for (int c = 0; c < 32; ++c)
    EXPECT_EQ(bar_at_failure[c].attr,
              rig->colour(c <= 5 ? ColourRole::ProgressOther : ColourRole::DialogText))
        << "cell " << c;
  expect_error_line(3, "Hardware not found   ");
  expect_prompt("Run");
  EXPECT_EQ(rig->module->chars_received(), 1u + 41u);
  EXPECT_EQ(rig->module_program->starts(), 0);
  expect_no_access_outside_transfers();
}

TEST_F(DownloadTest, ProgressColoursFollowProgramBits) {
  const struct {
    uint16_t program_bits;
    int first_program_cell;
  } cases[] = {{24, 31},  {64, 30},  {127, 30}, {128, 29},
               {1976, 1}, {1983, 1}, {1984, 0}, {2047, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.program_bits);
    make();
    prompts = 0;
    EXPECT_FALSE(run(DownloadMode::Run, image_of_every_value(c.program_bits)));
    for (int cell = 0; cell < 32; ++cell) {
      EXPECT_EQ(rig->box_cell(0, cell).ch, 0xB1);
      EXPECT_EQ(rig->box_cell(0, cell).attr,
                rig->colour(cell >= c.first_program_cell ? ColourRole::ProgressProgram
                                                         : ColourRole::ProgressOther))
          << "cell " << cell;
    }
    expect_prompt("Run");
  }
}

TEST_F(DownloadTest, WindowWhileConnectingAndDownloading) {
  make();
  // Snapshot the window once at the handshake (before any byte is sent) and
  // once during the download.
  std::string stage_connecting, stage_downloading, title;
  Cells bar_connecting, row2_connecting, row2_downloading;
  auto row2 = [&] {
    Cells cells;
    for (int c = 0; c < 32; ++c) cells.push_back(rig->box_cell(2, c));
    return cells;
  };
  rig->watch->on_access = [&] {
    if (stage_connecting.empty()) {
      stage_connecting = rig->box_text(2, 0, 14);
      title = rig->box_text(2, 29, 3);
      bar_connecting = row0(*rig);
      row2_connecting = row2();
    }
    if (stage_downloading.empty() && rig->module->chars_received() == 100) {
      stage_downloading = rig->box_text(2, 0, 14);
      row2_downloading = row2();
    }
  };
  run(DownloadMode::Pot, image_of_every_value(2047));
  EXPECT_EQ(stage_connecting, "Connecting... ");
  EXPECT_EQ(title, "Pot");
  for (const platform::Cell& cell : bar_connecting) {
    EXPECT_EQ(cell.ch, rig->console().screen.frame(FrameChar::ProgressBack));
    EXPECT_EQ(cell.attr, rig->colour(ColourRole::DialogText));
  }
  EXPECT_EQ(stage_downloading, "Downloading...");
  // The stage text in DialogText from column 0, the title in TitleText at 29.
  for (const Cells* row : {&row2_connecting, &row2_downloading}) {
    ASSERT_EQ(row->size(), 32u);
    for (int c = 0; c < 13; ++c)
      EXPECT_EQ((*row)[c].attr, rig->colour(ColourRole::DialogText)) << "column " << c;
    for (int c = 29; c < 32; ++c)
      EXPECT_EQ((*row)[c].attr, rig->colour(ColourRole::TitleText)) << "column " << c;
  }
  EXPECT_EQ(row2_downloading[13].attr, rig->colour(ColourRole::DialogText));
}

TEST_F(DownloadTest, PotModeSucceedsWithThePortAndNoPrompt) {
  make();
  std::optional<LinkPort> port = run(DownloadMode::Pot, image_of_every_value(2047));
  ASSERT_TRUE(port);
  rig->settle();
  EXPECT_EQ(*port, sim::kSimulatedModuleBase);
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(rig->box_text(2, 0, 14), "Downloading...");
  EXPECT_EQ(rig->module->stage(), sim::WireModule::Stage::Running);
  EXPECT_TRUE(!rig->sim().in_transfer());
  expect_no_access_outside_transfers();
}

TEST_F(DownloadTest, PotModeFailureReturnsNothingAfterThePrompt) {
  sim::WireModuleConfig config;
  config.faults.wrong_answer_at = 0;
  make(config);
  EXPECT_FALSE(run(DownloadMode::Pot, image_of_every_value(2047)));
  expect_error_line(2, "EEPROM verify failed  ");
  expect_prompt("Pot");
}

TEST_F(DownloadTest, RunWithDebugOpensTheDebugWindowAtOnce) {
  const uint16_t key = 0x0123;
  make({}, {{1'000'000, module_record(key, 0, 1)},
            {1'000'000, module_record(0x0777, 0, 9)},  // no statement has this key
            {1'000'000, module_record(key, 0, 2)},
            {1'000'000, module_record(key, 0, 3)}});
  CompileResult result = image_of_every_value(200);
  uint16_t next = 0;
  add_debug_entry(result, key, {3, 'B', '0', ' ', '=', ' ', 4, 34, 0, ' ', 0}, next);

  // The DEBUG window on 25 rows: 15 text rows, box 32 x 17, origin (24, 5),
  // hint row at screen row 21.
  int polls = 0;
  std::vector<std::string> first_rows;
  bool window_at_first_poll = false, idle_indicator = true, outside_transfer_at_poll = true;
  bool done = false;
  rig->host.polled.on_poll = [&] {
    if (done) return;
    ++polls;
    outside_transfer_at_poll = outside_transfer_at_poll && !rig->sim().in_transfer();
    const platform::Cell& ind = rig->cell(21, 24 + 15);
    idle_indicator =
        idle_indicator && ind.ch == 0x04 && ind.attr == rig->colour(ColourRole::DebugIdle);
    if (polls == 1) {
      window_at_first_poll =
          rig->host.screen.text(21, 24, 32) == "Key Exit       \x04       DEBUG Run" &&
          rig->host.screen.text(5, 24, 32) == std::string(32, ' ');
    }
    if (rig->host.screen.text(7, 24, 6) == "B0 = 3" || polls > 100000) {
      rig->host.keys.key(key::Right);  // an extended key ends it too
      done = true;
    }
  };
  EXPECT_FALSE(run(DownloadMode::Run, result));
  EXPECT_TRUE(window_at_first_poll);
  EXPECT_TRUE(idle_indicator);
  EXPECT_TRUE(outside_transfer_at_poll);
  EXPECT_EQ(prompts, 0);  // no "Hit any key"
  EXPECT_EQ(rig->host.keys.pending(), 0u);
  EXPECT_EQ(rig->module_program->records_sent(), 4);
  EXPECT_EQ(rig->console().box.origin_row, 5);
  EXPECT_EQ(rig->host.screen.text(5, 24, 32), std::string("B0 = 1") + std::string(26, ' '));
  EXPECT_EQ(rig->host.screen.text(6, 24, 32), std::string("B0 = 2") + std::string(26, ' '));
  EXPECT_EQ(rig->host.screen.text(7, 24, 32), std::string("B0 = 3") + std::string(26, ' '));
  EXPECT_EQ(rig->host.screen.text(8, 24, 32), std::string(32, ' '));
  EXPECT_EQ(rig->cell(5, 24).attr, rig->colour(ColourRole::DialogText));
  // Hint row colours.
  EXPECT_EQ(rig->cell(21, 24).attr, rig->colour(ColourRole::DialogKey));
  EXPECT_EQ(rig->cell(21, 27).attr, rig->colour(ColourRole::DialogText));
  EXPECT_EQ(rig->cell(21, 47).attr, rig->colour(ColourRole::TitleText));
  EXPECT_TRUE(!rig->sim().in_transfer());
  expect_no_access_outside_transfers();
}

}  // namespace
}  // namespace brimo::test
