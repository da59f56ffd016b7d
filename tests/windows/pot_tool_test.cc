// The Pot tool end to end on the simulated ports: the pin dialog and its keys,
// the built-in program reaching the module, and the Pot window following the
// measurements in Scale and Reading mode.
#include "windows/pot_tool.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/run_rig.hh"

namespace brimo::test {
namespace {

class PotToolTest : public ::testing::Test {
 protected:
  void make(sim::WireModuleConfig config = {}, std::vector<testing::ScriptedStep> steps = {}) {
    rig = std::make_unique<RunRig>(config, std::move(steps), /*repeat=*/true);
    // Keys for the dialog are handed over one at a time, each when the tool
    // waits for it, so the screen can be read between them.
    rig->host.keys.on_wait = [this] {
      pin_rows.push_back(rig->box_text(0, 0, 32));
      pin_attrs.emplace_back();
      for (int pin = 0; pin < 8; ++pin)
        pin_attrs.back().push_back(rig->box_cell(0, 11 + 2 * pin).attr);
      if (!waits.empty()) {
        rig->host.keys.key(waits.front());
        waits.pop_front();
      }
    };
  }
  void run() { pot_tool(rig->console(), *rig->link, workspace); }
  int chosen(size_t snapshot) {
    int found = -1;
    for (int pin = 0; pin < 8; ++pin)
      if (pin_attrs[snapshot][pin] == rig->colour(ColourRole::DialogChoice)) {
        EXPECT_EQ(found, -1);
        found = pin;
      } else {
        EXPECT_EQ(pin_attrs[snapshot][pin], rig->colour(ColourRole::DialogKey));
      }
    return found;
  }

  std::unique_ptr<RunRig> rig;
  CompileResult workspace;
  std::deque<KeyCode> waits;
  std::vector<std::string> pin_rows;
  std::vector<std::vector<uint8_t>> pin_attrs;
};

TEST_F(PotToolTest, PinDialogKeysAndEscLeavesWithoutTouchingTheModule) {
  make();
  waits = {key::Left, '8', key::Right, key::Right, '4', key::shifted(key::Left), key::Esc};
  run();
  ASSERT_EQ(pin_rows.size(), 7u);
  EXPECT_EQ(pin_rows[0], "      Pin: 0 1 2 3 4 5 6 7      ");
  const int want[] = {0, 7, 7, 0, 1, 4, 4};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(chosen(i), want[i]) << "after key " << i;
  EXPECT_EQ(rig->box_text(2, 0, 32), "ENTER Go   ESC Cancel        Pot");
  EXPECT_EQ(rig->box_cell(2, 0).attr, rig->colour(ColourRole::DialogKey));
  EXPECT_EQ(rig->box_cell(2, 5).attr, rig->colour(ColourRole::DialogText));
  EXPECT_EQ(rig->box_cell(2, 11).attr, rig->colour(ColourRole::DialogKey));
  EXPECT_EQ(rig->box_cell(2, 29).attr, rig->colour(ColourRole::TitleText));
  EXPECT_EQ(rig->box_cell(0, 6).attr, rig->colour(ColourRole::DialogText));
  EXPECT_EQ(rig->box_cell(0, 10).attr, rig->colour(ColourRole::DialogText));
  EXPECT_EQ(rig->sim().time().accesses(), 0u);
  EXPECT_EQ(rig->host.keys.pending(), 0u);
}

TEST_F(PotToolTest, ScaleAndReadingFollowTheMeasurements) {
  // The module measures 1000, then 500, over and over.
  make({}, {{2'000'000, module_record(0x0042, 1000)}, {2'000'000, module_record(0x0099, 500)}});
  workspace.has_debug = true;  // the last compile had DEBUG; the tool's program has none
  waits = {'3', key::Enter};

  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> attrs;
  auto snapshot = [&] {
    rows.push_back(rig->box_text(0, 0, 32));
    attrs.push_back({rig->box_cell(0, 2).attr, rig->box_cell(0, 17).attr});
  };
  enum { WaitScale, JustSwitched, Reading, BackToScale } phase = WaitScale;
  int polls = 0;
  bool saw128 = false, saw255 = false, ignored_sent = false;
  bool done = false;
  rig->host.polled.on_poll = [&] {
    if (done) return;
    if (++polls > 2000) rig->host.keys.key(key::Esc);
    const std::string row = rig->box_text(0, 0, 32);
    switch (phase) {
      case WaitScale:
        if (rig->box_text(2, 0, 5) != "SPACE") break;  // still in the pin dialog
        if (!ignored_sent) rig->host.keys.key('q');    // read and ignored
        ignored_sent = true;
        if (rig->host.keys.pending() == 0 && row.starts_with("  Scale = 66 ")) {
          snapshot();
          rig->host.keys.key(key::Space);
          phase = JustSwitched;
        }
        break;
      case JustSwitched:
        if (rig->host.keys.pending() == 0) {
          snapshot();
          phase = Reading;
        }
        break;
      case Reading:
        saw128 = saw128 || row == "  Scale = 66     Reading = 128  ";
        saw255 = saw255 || row == "  Scale = 66     Reading = 255  ";
        if (saw128 && saw255) {
          rig->host.keys.key(key::Space);
          phase = BackToScale;
        }
        break;
      case BackToScale:
        if (rig->host.keys.pending() == 0) {
          snapshot();
          rig->host.keys.key(key::Esc);
          done = true;
        }
        break;
    }
  };
  run();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "  Scale = 66     Reading =      ");
  EXPECT_EQ(attrs[0], (std::vector<uint8_t>{rig->colour(ColourRole::DialogChoice),
                                            rig->colour(ColourRole::DialogText)}));
  // Reading mode before its first record: the reading is 0, the scale kept.
  EXPECT_EQ(rows[1], "  Scale = 66     Reading = 0    ");
  EXPECT_EQ(attrs[1], (std::vector<uint8_t>{rig->colour(ColourRole::DialogText),
                                            rig->colour(ColourRole::DialogChoice)}));
  EXPECT_TRUE(saw128);
  EXPECT_TRUE(saw255);
  // Back in Scale mode the reading's digits are blanked.
  EXPECT_EQ(rows[2].substr(17), "Reading =      ");
  EXPECT_EQ(attrs[2][0], rig->colour(ColourRole::DialogChoice));
  EXPECT_EQ(rig->box_text(2, 0, 32), "SPACE Mode   ESC Exit        Pot");
  EXPECT_FALSE(rig->sim().in_transfer());
  EXPECT_EQ(rig->watch->accesses_outside_transfer, 0u);

  // The built-in program went to the module with the pin at EEPROM address 0.
  ASSERT_EQ(rig->module_program->starts(), 1);
  const auto& eeprom = rig->module_program->started_with();
  EXPECT_EQ(eeprom[0], 3);
  EXPECT_EQ(eeprom[255], 0x00);
  EXPECT_EQ(eeprom[254], 0x0C);
  EXPECT_EQ(eeprom[242], 0xFF);
  EXPECT_EQ(eeprom[100], 0x00);
  EXPECT_EQ(workspace.image[255], 3);
  EXPECT_FALSE(workspace.has_debug);
}

TEST_F(PotToolTest, NoScaleYetGivesReadingZero) {
  make({}, {{2'000'000, module_record(0, 1000)}});
  waits = {key::Enter};
  std::string row;
  bool switched = false, done = false;
  rig->host.polled.on_poll = [&] {
    if (done || rig->host.keys.pending() != 0 || rig->box_text(2, 0, 5) != "SPACE") return;
    if (!switched) {
      rig->host.keys.key(key::Space);  // before any record came
      switched = true;
    } else if (rig->module_program->records_sent() >= 3) {
      row = rig->box_text(0, 0, 32);
      rig->host.keys.key(key::Esc);
      done = true;
    }
  };
  run();
  EXPECT_EQ(row, "  Scale = 0      Reading = 0    ");
}

TEST_F(PotToolTest, ShorterNumbersBlankTheOldDigits) {
  // v = 1 gives scale 255, v = 65535 scale 2; in Reading mode with scale 2,
  // v = 65535 reads 255 and v = 1 reads 0.
  make({}, {{2'000'000, module_record(0, 1)}, {2'000'000, module_record(0, 65535)}});
  waits = {key::Enter};
  std::vector<std::string> rows;
  bool done = false, switched = false;
  rig->host.polled.on_poll = [&] {
    if (done || rig->host.keys.pending() != 0 || rig->box_text(2, 0, 5) != "SPACE") return;
    const std::string row = rig->box_text(0, 0, 32);
    if (rows.empty() || rows.back() != row) rows.push_back(row);
    if (!switched && row == "  Scale = 2      Reading =      ") {
      rig->host.keys.key(key::Space);
      switched = true;
    } else if (switched && row == "  Scale = 2      Reading = 0    ") {
      if (std::count(rows.begin(), rows.end(), "  Scale = 2      Reading = 255  ") > 0) {
        rig->host.keys.key(key::Esc);
        done = true;
      }
    }
    if (rig->module_program->records_sent() > 40) {
      rig->host.keys.key(key::Esc);
      done = true;
    }
  };
  run();
  auto seen = [&](const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  };
  EXPECT_TRUE(seen("  Scale = 255    Reading =      "));
  EXPECT_TRUE(seen("  Scale = 2      Reading =      "));
  EXPECT_TRUE(seen("  Scale = 2      Reading = 255  "));
  EXPECT_TRUE(seen("  Scale = 2      Reading = 0    "));
  // Reading mode: its caption in DialogChoice, everything else from column 2
  // to 30 in DialogText.
  for (int c = 2; c <= 30; ++c) {
    const uint8_t want = c >= 17 && c < 24 ? rig->colour(ColourRole::DialogChoice)
                                           : rig->colour(ColourRole::DialogText);
    EXPECT_EQ(rig->box_cell(0, c).attr, want) << "column " << c;
  }
}

TEST_F(PotToolTest, EveryKeyWaitingIsReadBeforeTheNextMeasurement) {
  // A measurement every 112 ms: 2 ms of POT, 110 ms of record on the wire.
  make({}, {{2'000'000, module_record(0, 1000)}, {2'000'000, module_record(0, 500)}});
  waits = {key::Enter};
  // Once the first scale shows, a burst of keys typed ahead: 26 that mean
  // nothing here, Space, and Esc at the end.
  std::optional<uint64_t> typed_at;
  rig->host.polled.on_poll = [&] {
    if (typed_at || rig->box_text(0, 0, 32) != "  Scale = 66     Reading =      ") return;
    rig->host.keys.type("twentykeysthatmeannothing").key(key::Down).key(key::Space).key(key::Esc);
    typed_at = rig->sim().time().now_ns();
  };
  run();
  ASSERT_TRUE(typed_at);
  // Space took effect and Esc ended the tool with no record received in
  // between: Reading mode shows its first reading, 0.
  EXPECT_EQ(rig->box_text(0, 0, 32), "  Scale = 66     Reading = 0    ");
  EXPECT_LT(rig->sim().time().now_ns() - *typed_at, 1'000'000u);
  EXPECT_EQ(rig->host.keys.pending(), 0u);
}

TEST_F(PotToolTest, FailedDownloadEndsTheTool) {
  sim::WireModuleConfig config;
  config.faults.wrong_answer_at = 5;
  make(config);
  waits = {key::Enter, 'x'};  // the second answers the download's prompt
  run();
  EXPECT_EQ(rig->box_text(0, 0, 32), "  ERROR \x04 EEPROM verify failed  ");
  EXPECT_EQ(rig->box_text(2, 0, 32), "Hit any key" + std::string(18, ' ') + "Pot");
  EXPECT_EQ(rig->module_program->starts(), 0);
}

}  // namespace
}  // namespace brimo::test
