// The link layer against the wire-level module: connection, download,
// records, new connections and the module's faults.
#include <gtest/gtest.h>

#include "fixtures/module_fixture.hh"
#include "platform/wire_protocol.hh"

namespace brimo {
namespace {

using test::ModuleRig;
using test::record_with;

TEST(WireModule, ConnectsDownloadsAndRunsTheProgram) {
  ModuleRig rig({}, {{50'000'000, record_with(1)}, {20'000'000, record_with(2)}});
  auto found = rig.link->find_link_port();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->port, 0x378);
  EXPECT_EQ(found->version, 0x12);
  EXPECT_TRUE(rig.ports->port(0).pc_level());  // released after the marker
  auto image = test::every_byte_value();
  auto answers = rig.download(image);
  ASSERT_EQ(answers.size(), 256u);
  for (int a = 0; a < 256; ++a) EXPECT_EQ(answers[a], image[a]) << "address " << a;
  EXPECT_EQ(rig.module->eeprom(), image);

  int markers = 0;
  std::function<void()> marker = [&] { ++markers; };
  auto first = rig.next_record(&marker);
  ASSERT_EQ(first.kind, RecordResult::Kind::Record);
  EXPECT_EQ(first.record.bytes, record_with(1));
  auto second = rig.next_record(&marker);
  ASSERT_EQ(second.kind, RecordResult::Kind::Record);
  EXPECT_EQ(second.record.bytes, record_with(2));
  EXPECT_EQ(markers, 2);
  EXPECT_EQ(rig.module->stage(), sim::WireModule::Stage::Running);
  ASSERT_EQ(rig.program->starts(), 1);
  EXPECT_EQ(rig.program->started_with(), image);
}

}  // namespace
}  // namespace brimo

namespace brimo {
namespace {

using test::ModuleRig;
using test::record_with;
constexpr uint64_t kTimeoutNs = wire::ticks_to_ns(wire::kTimeoutTicks);
constexpr int64_t kPcBitNs = wire::ticks_to_ns(wire::kBitTicks);

struct Timing {
  const char* name;
  uint64_t answer_delay_ns;
  uint64_t bit_ns;
};

class DownloadTiming : public ::testing::TestWithParam<Timing> {};

// Every byte value goes to the module and back, with the module answering at
// once or at the last moment of the PC's time-out, its clock on time or 2% off.
TEST_P(DownloadTiming, EveryByteValueBothWays) {
  sim::WireModuleConfig config;
  // The module counts its delay from where its own clock puts the PC's stop
  // bit, nine of its bit periods after the start edge; the PC's is 9 x 497
  // ticks. Correct for the difference, so the answer comes at the moment asked.
  const int64_t clock_error = 9 * (static_cast<int64_t>(GetParam().bit_ns) - kPcBitNs);
  config.answer_delay_ns = GetParam().answer_delay_ns;
  if (config.answer_delay_ns > 0) config.answer_delay_ns -= clock_error;
  config.reply_delay_ns = GetParam().answer_delay_ns;
  config.bit_ns = GetParam().bit_ns;
  ModuleRig rig(config, {{1'000'000, record_with(9)}});
  auto found = rig.link->find_link_port();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, 0x12);
  auto image = test::every_byte_value();
  auto answers = rig.download(image);
  ASSERT_EQ(answers.size(), 256u);
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.end()), answers);
  EXPECT_EQ(rig.module->eeprom(), image);
  const RecordResult record = rig.next_record();
  ASSERT_TRUE(record.ok());
  EXPECT_EQ(record.record.bytes, record_with(9));
}

constexpr uint64_t kBitNs = 208'333;
// The answer's start edge must come before the PC's time-out, counted from a
// reading a few accesses after it wrote the stop bit.
constexpr uint64_t kLastMoment = kTimeoutNs - 12'000;

INSTANTIATE_TEST_SUITE_P(
    Link, DownloadTiming,
    ::testing::Values(Timing{"AtOnce", 0, kBitNs}, Timing{"LastMoment", kLastMoment, kBitNs},
                      Timing{"LastMomentSlowClock", kLastMoment, kBitNs * 102 / 100},
                      Timing{"LastMomentFastClock", kLastMoment, kBitNs * 98 / 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WireModule, AnAnswerLaterThanTheTimeOutIsLost) {
  sim::WireModuleConfig config;
  config.answer_delay_ns = kTimeoutNs + 10'000;
  ModuleRig rig(config);
  ASSERT_TRUE(rig.link->find_link_port());
  EXPECT_TRUE(rig.download(test::every_byte_value()).empty());
}

TEST(WireModule, VersionByteIsPassedOnAsSent) {
  for (uint8_t version : {0x10, 0x11, 0x14, 0x15}) {
    sim::WireModuleConfig config;
    config.version = version;
    ModuleRig rig(config);
    auto found = rig.link->find_link_port();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->version, version);
  }
}

TEST(WireModule, WrongAnswerAtOneAddress) {
  sim::WireModuleConfig config;
  config.faults.wrong_answer_at = 17;
  ModuleRig rig(config);
  ASSERT_TRUE(rig.link->find_link_port());
  auto image = test::every_byte_value();
  auto answers = rig.download(image);
  ASSERT_EQ(answers.size(), 256u);
  for (int a = 0; a < 256; ++a) {
    if (a == 17) {
      EXPECT_NE(answers[a], image[a]);
    } else {
      EXPECT_EQ(answers[a], image[a]) << a;
    }
  }
}

TEST(WireModule, NoAnswerFromOneAddressOn) {
  sim::WireModuleConfig config;
  config.faults.no_answer_at = 40;
  ModuleRig rig(config);
  ASSERT_TRUE(rig.link->find_link_port());
  auto answers = rig.download(test::every_byte_value());
  EXPECT_EQ(answers.size(), 40u);
}

struct HandshakeFault {
  const char* name;
  void (*apply)(sim::WireModuleConfig&);
  bool connects;
};

class HandshakeFaults : public ::testing::TestWithParam<HandshakeFault> {};

TEST_P(HandshakeFaults, FindLinkPort) {
  sim::WireModuleConfig config;
  config.handshake_record = record_with(0x77);
  GetParam().apply(config);
  ModuleRig rig(config);
  rig.ports->begin_transfer();
  auto found = rig.link->find_link_port();
  EXPECT_EQ(found.has_value(), GetParam().connects);
  // However it ends, it ends within the scan limit and leaves the transfer
  // to its caller.
  EXPECT_LE(rig.ports->time().now_ns(), 364 * kTimeoutNs + 30'000'000);
  EXPECT_TRUE(rig.ports->in_transfer());
  if (found) {
    EXPECT_EQ(found->version, 0x12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Link, HandshakeFaults,
    ::testing::Values(
        HandshakeFault{"Absent", [](auto& c) { c.faults.absent = true; }, false},
        HandshakeFault{"SixteenSync",
                       [](auto& c) {
                         c.sync_count = 16;
                         c.presence_sync = 0;
                       },
                       false},
        HandshakeFault{"SeventeenSync", [](auto& c) { c.sync_count = 17; }, true},
        HandshakeFault{"ByteInsideTheSyncRun",
                       [](auto& c) {
                         c.faults.sync_intruder_at = 10;
                         c.presence_sync = 0;
                       },
                       false},
        HandshakeFault{"TooManyExtraSync", [](auto& c) { c.faults.extra_sync = 200; }, false},
        HandshakeFault{"RecordsBeforeTheMarker",
                       [](auto& c) { c.faults.records_before_marker = 3; }, true},
        HandshakeFault{"RecordsAndNoMarker", [](auto& c) { c.faults.never_marker = true; }, false},
        HandshakeFault{"SilentAfterPresence",
                       [](auto& c) { c.faults.silent_after_presence = true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WireModule, RecordsBeforeTheMarkerAreReadAndSkipped) {
  sim::WireModuleConfig config;
  config.faults.records_before_marker = 2;
  config.handshake_record = record_with(0x77);
  ModuleRig rig(config);
  const auto found = rig.link->find_link_port();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, 0x12);
}

TEST(WireModule, SilenceAfterPresenceFailsQuickly) {
  sim::WireModuleConfig config;
  config.faults.silent_after_presence = true;
  ModuleRig rig(config);
  EXPECT_FALSE(rig.link->find_link_port());
  // Timer set-up, presence, then one byte time-out.
  EXPECT_LT(rig.ports->time().now_ns(), 80'000'000u);
}

TEST(WireModule, ARecordCutShortLeavesItsFirstBytes) {
  sim::WireModuleConfig config;
  config.faults.cut_record_after = 10;
  ModuleRig rig(config, {{1'000'000, record_with(3)}});
  ASSERT_TRUE(rig.link->find_link_port());
  ASSERT_EQ(rig.download(test::every_byte_value()).size(), 256u);
  const RecordResult cut = rig.link->receive_record(rig.port(), RecordMode::Record);
  EXPECT_FALSE(cut.ok());
  for (int i = 0; i < 32; ++i) EXPECT_EQ(cut.record.bytes[i], i < 10 ? record_with(3)[i] : 0) << i;
}

TEST(WireModule, HoldingTheLineAtZeroAgainStartsANewConnection) {
  ModuleRig rig({}, {{2'000'000, record_with(1)}, {2'000'000, record_with(2)}});
  ASSERT_TRUE(rig.link->find_link_port());
  ASSERT_EQ(rig.download(test::every_byte_value()).size(), 256u);
  ASSERT_TRUE(rig.next_record().ok());
  EXPECT_TRUE(rig.program->running());

  // The next Alt-R: a new scan while the program runs and sends records.
  auto found = rig.link->find_link_port();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, 0x12);
  EXPECT_EQ(rig.module->connections(), 2);
  EXPECT_FALSE(rig.program->running());
  std::array<uint8_t, 256> second{};
  for (int a = 0; a < 256; ++a) second[a] = static_cast<uint8_t>(255 - a);
  auto answers = rig.download(second);
  ASSERT_EQ(answers.size(), 256u);
  EXPECT_EQ(std::vector<uint8_t>(second.begin(), second.end()), answers);
  const RecordResult record = rig.next_record();
  ASSERT_TRUE(record.ok());
  EXPECT_EQ(record.record.bytes, record_with(1));
  EXPECT_EQ(rig.program->starts(), 2);
  EXPECT_EQ(rig.program->started_with(), second);
}

TEST(WireModule, DebugDisplayMeetsAHandshakeWhenTheModuleIsAskedToConnect) {
  // A module that restarts its connection while the PC waits for records
  // answers the handshake marker; record mode reports it with the version.
  ModuleRig rig({}, {});
  ASSERT_TRUE(rig.link->find_link_port());
  ASSERT_EQ(rig.download(test::every_byte_value()).size(), 256u);
  // Hold the line at 0 as a scan would, then wait for records.
  rig.ports->port(0).set_line(false);
  RecordResult result = rig.next_record();
  EXPECT_EQ(result.kind, RecordResult::Kind::HandshakeReply);
  EXPECT_EQ(result.reply, 0x12);
}

}  // namespace
}  // namespace brimo
