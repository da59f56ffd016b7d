// The download conversation with the wire-level module, without a screen:
// the result of each way it can end, what reaches the module, and when the
// progress watcher hears of each stage.
#include "link/download.hh"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/module_fixture.hh"

namespace brimo::test {
namespace {

image::Bytes image_of_every_value() {
  image::Bytes image{};
  for (int i = 0; i < 256; ++i) image[size_t(i)] = uint8_t(i * 167 + 13);
  return image;
}

// Notes each stage with how many characters the module had received then,
// and whether a transfer was running.
class Watcher : public DownloadProgress {
 public:
  explicit Watcher(ModuleRig& rig) : rig_(rig) {}
  void downloading() override {
    downloading_at.push_back(rig_.module->chars_received());
    note();
  }
  void sending(int address) override {
    addresses.push_back(address);
    received_before.push_back(rig_.module->chars_received());
    note();
  }
  std::vector<uint64_t> downloading_at;
  std::vector<int> addresses;
  std::vector<uint64_t> received_before;
  bool always_in_transfer = true;

 private:
  void note() { always_in_transfer = always_in_transfer && rig_.ports->in_transfer(); }
  ModuleRig& rig_;
};

struct DownloadCase {
  const char* name;
  void (*configure)(sim::WireModuleConfig&);
  DownloadOutcome outcome;
  uint16_t address;       // VerifyFailed, LostContact
  uint64_t module_got;    // characters that reached the module
  int last_address_sent;  // -1: the image was not begun
};

class DownloadOutcomes : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(DownloadOutcomes, ResultSaysHowItEnded) {
  const DownloadCase& c = GetParam();
  sim::WireModuleConfig config;
  c.configure(config);
  ModuleRig rig(config);
  Watcher watcher(rig);
  const image::Bytes image = image_of_every_value();
  const DownloadResult result = download_image(*rig.link, image, &watcher);
  rig.ports->time().advance(3'000'000);
  rig.ports->port(0).line();  // the module takes in the last character

  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_EQ(result.started(), c.outcome == DownloadOutcome::Started);
  EXPECT_FALSE(rig.ports->in_transfer());
  EXPECT_TRUE(watcher.always_in_transfer);
  EXPECT_EQ(rig.module->chars_received(), c.module_got);
  if (c.outcome == DownloadOutcome::NotFound) {
    EXPECT_EQ(result.port, 0);
  } else {
    EXPECT_EQ(result.port, 0x378);
    EXPECT_EQ(result.version, config.version);
  }
  if (c.outcome == DownloadOutcome::VerifyFailed || c.outcome == DownloadOutcome::LostContact) {
    EXPECT_EQ(result.address, c.address);
  }
  if (c.outcome == DownloadOutcome::VerifyFailed) {
    EXPECT_EQ(result.sent, image[size_t(255 - c.address)]);
    EXPECT_EQ(result.answer, result.sent ^ 0x01);  // what the faulty module reads back
  }
  // The watcher heard of the download once, before 0xAA, and of each address
  // in order before its byte went out.
  if (c.last_address_sent < 0) {
    EXPECT_TRUE(watcher.downloading_at.empty());
    EXPECT_TRUE(watcher.addresses.empty());
  } else {
    EXPECT_EQ(watcher.downloading_at, std::vector<uint64_t>{0});
    ASSERT_EQ(watcher.addresses.size(), size_t(c.last_address_sent + 1));
    for (int a = 0; a <= c.last_address_sent; ++a) {
      EXPECT_EQ(watcher.addresses[size_t(a)], a);
      // 0xAA and the bytes before a, but not a's own (at address 0 the stop
      // bit of 0xAA may still be on the wire).
      EXPECT_LE(watcher.received_before[size_t(a)], uint64_t(1 + a)) << a;
      EXPECT_GE(watcher.received_before[size_t(a)], uint64_t(a)) << a;
    }
  }
  if (c.outcome == DownloadOutcome::Started) {
    EXPECT_EQ(rig.module->stage(), sim::WireModule::Stage::Running);
    for (int a = 0; a < 256; ++a)
      EXPECT_EQ(rig.module->eeprom()[size_t(a)], image[size_t(255 - a)]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Download, DownloadOutcomes,
    ::testing::Values(
        DownloadCase{"started", [](sim::WireModuleConfig&) {}, DownloadOutcome::Started, 0,
                     1 + 256 + 1, 255},
        DownloadCase{"no module", [](sim::WireModuleConfig& c) { c.faults.absent = true; },
                     DownloadOutcome::NotFound, 0, 0, -1},
        DownloadCase{"handshake never completed",
                     [](sim::WireModuleConfig& c) { c.faults.silent_after_presence = true; },
                     DownloadOutcome::NotFound, 0, 0, -1},
        DownloadCase{"version 0x15", [](sim::WireModuleConfig& c) { c.version = 0x15; },
                     DownloadOutcome::WrongFirmware, 0, 0, -1},
        DownloadCase{"wrong answer at 17",
                     [](sim::WireModuleConfig& c) { c.faults.wrong_answer_at = 17; },
                     DownloadOutcome::VerifyFailed, 17, 1 + 18, 17},
        DownloadCase{"no answer from 40",
                     [](sim::WireModuleConfig& c) { c.faults.no_answer_at = 40; },
                     DownloadOutcome::LostContact, 40, 1 + 41, 40}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

TEST(Download, AcceptedVersionsAreElevenToFourteen) {
  for (int v = 0; v < 256; ++v)
    EXPECT_EQ(wire::accepted_version(uint8_t(v)), v >= 0x11 && v <= 0x14) << v;
}

}  // namespace
}  // namespace brimo::test
