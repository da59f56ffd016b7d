// The link layer's bit timing, byte and record reception and port scan,
// against exact line scripts on the simulated ports.
#include "link/link_layer.hh"

#include <gtest/gtest.h>

#include <vector>

#include "platform/wire_protocol.hh"
#include "ports/simulated_port.hh"
#include "simulator/wire_module.hh"
#include "testing/null_devices.hh"
#include "testing/ports/line_script.hh"

namespace brimo {
namespace {

using ports::SimulatedPorts;
using testing::LineScript;
constexpr uint64_t kBitNs = 208'333;
constexpr uint64_t kPcBitNs = wire::ticks_to_ns(wire::kBitTicks);        // 208,266
constexpr uint64_t kTimeoutNs = wire::ticks_to_ns(wire::kTimeoutTicks);  // 13.731 ms

// Every write of the PC's data register, with its time.
class LineRecorder : public ports::PortDevice {
 public:
  struct Write {
    uint64_t at_ns;
    bool level;
  };
  void pc_line(bool level, uint64_t now_ns) override { writes.push_back({now_ns, level}); }
  bool line(uint64_t) override { return true; }
  std::vector<Write> writes;
};

// A running timer and a line script on printer port 1.
struct ScriptRig {
  explicit ScriptRig(bool idle_first = true)
      : script(ports.attach<LineScript>(0, 0x378)), link(ports) {
    link.start_link_timer();
    // The line is idle when the receiving call begins.
    if (idle_first) script.add_level(true, kLeadNs);
  }
  static constexpr uint64_t kLeadNs = 100'000;
  void send(std::initializer_list<uint8_t> bytes, uint64_t gap_ns = 0) {
    for (uint8_t b : bytes) script.add_byte(b, gap_ns);
  }
  void send_n(uint8_t byte, int count) {
    for (int i = 0; i < count; ++i) script.add_byte(byte);
  }
  void send_record(uint8_t seed) {
    for (int i = 0; i < 32; ++i) script.add_byte(static_cast<uint8_t>(seed + i));
  }
  void arm() { script.arm(ports.time().now_ns()); }
  SimulatedPorts ports;
  LineScript& script;
  Link link;
};

std::array<uint8_t, 32> record_bytes(uint8_t seed) {
  std::array<uint8_t, 32> r{};
  for (int i = 0; i < 32; ++i) r[i] = static_cast<uint8_t>(seed + i);
  return r;
}

TEST(LinkTimer, StartWaitsForOneFullPeriod) {
  SimulatedPorts ports;
  ports.set_slot(0, 0x378);
  Link link(ports);
  ports.time().advance(5'000'000);
  const uint64_t start = ports.time().now_ns();
  link.start_link_timer();
  const uint64_t took = ports.time().now_ns() - start;
  // The count restarts at the top, passes below 0x8000 and comes round to
  // it again one period (27.46 ms) later, as the PC's timer does after it is
  // programmed.
  EXPECT_GE(took, 27'400'000u);
  EXPECT_LE(took, 27'500'000u);
  const uint16_t just_after = link.read_link_timer();
  EXPECT_GE(just_after, 0xFFF0);
}

TEST(SendByte, EveryValueGoesOutAsTenLevelsOneBitPeriodApart) {
  SimulatedPorts ports;
  auto& recorder = ports.attach<LineRecorder>(0, 0x378);
  Link link(ports);
  link.start_link_timer();
  for (int value = 0; value < 256; ++value) {
    recorder.writes.clear();
    uint64_t called = ports.time().now_ns();
    link.send_byte(0x378, static_cast<uint8_t>(value));
    ASSERT_EQ(recorder.writes.size(), 10u);
    // The start bit follows one bit period after the call.
    EXPECT_GE(recorder.writes[0].at_ns - called, kPcBitNs);
    EXPECT_LE(recorder.writes[0].at_ns - called, kPcBitNs + 10'000);
    for (int bit = 0; bit < 10; ++bit) {
      bool expected = bit == 0 ? false : bit == 9 ? true : ((value >> (bit - 1)) & 1) != 0;
      EXPECT_EQ(recorder.writes[bit].level, expected) << value << " bit " << bit;
      // The reference moves by exact periods, so no error builds up over
      // the byte: each level is within a few accesses of its ideal time.
      int64_t ideal = static_cast<int64_t>(recorder.writes[0].at_ns + bit * kPcBitNs);
      EXPECT_NEAR(static_cast<int64_t>(recorder.writes[bit].at_ns), ideal, 4000)
          << value << " bit " << bit;
    }
  }
}

TEST(ReceiveByte, EveryValueAtTheBitRateLimits) {
  // The PC samples a quarter into each bit; a module clock 2% off either
  // way still lands every sample in its bit.
  for (uint64_t bit_ns : {kBitNs, kBitNs * 102 / 100, kBitNs * 98 / 100}) {
    ScriptRig rig;
    for (int value = 0; value < 256; ++value) {
      rig.script.add_byte(static_cast<uint8_t>(value), 3 * kBitNs, bit_ns);
    }
    rig.arm();
    for (int value = 0; value < 256; ++value) {
      auto byte = rig.link.receive_byte(0x378);
      ASSERT_TRUE(byte) << value;
      EXPECT_EQ(*byte, value) << "bit period " << bit_ns;
    }
  }
}

TEST(ReceiveByte, TimesOutAfter13_73msWithoutAStartEdge) {
  ScriptRig rig;
  rig.arm();
  uint64_t called = rig.ports.time().now_ns();
  EXPECT_FALSE(rig.link.receive_byte(0x378));
  uint64_t took = rig.ports.time().now_ns() - called;
  EXPECT_GE(took, kTimeoutNs);
  EXPECT_LE(took, kTimeoutNs + 10'000);
}

TEST(ReceiveByte, AStartEdgeJustInsideTheTimeOutCounts) {
  for (auto [edge_after_ns, ok] :
       {std::pair{kTimeoutNs - 15'000, true}, std::pair{kTimeoutNs + 5'000, false}}) {
    ScriptRig rig;
    rig.script.add_byte(0xC3, edge_after_ns - ScriptRig::kLeadNs);
    rig.arm();
    auto byte = rig.link.receive_byte(0x378);
    ASSERT_EQ(byte.has_value(), ok) << edge_after_ns;
    if (ok) {
      EXPECT_EQ(*byte, 0xC3);
    }
  }
}

TEST(ReceiveByte, WaitsForTheLineToReturnToOneBeforeTheStartEdge) {
  ScriptRig rig(false);
  rig.script.add_level(false, 3'000'000);  // line at 0 when the call begins
  rig.send({0x3C}, 100'000);
  rig.arm();
  auto byte = rig.link.receive_byte(0x378);
  ASSERT_TRUE(byte);
  EXPECT_EQ(*byte, 0x3C);
}

struct RecordCase {
  const char* name;
  std::vector<std::pair<uint8_t, int>> runs;  // (byte, count) sent back to back
  RecordMode mode;
  RecordResult::Kind kind;
};

class ReceiveRecordCases : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ReceiveRecordCases, SyncRunAndMarkerRules) {
  const RecordCase& c = GetParam();
  ScriptRig rig;
  for (auto [byte, count] : c.runs) {
    if (count < 0) {
      rig.send_record(byte);  // 32 record bytes from `byte` upwards
    } else {
      rig.send_n(byte, count);
    }
  }
  rig.arm();
  RecordResult result = rig.link.receive_record(0x378, c.mode);
  EXPECT_EQ(result.kind, c.kind) << c.name;
  if (c.kind == RecordResult::Kind::Record) {
    EXPECT_EQ(result.record.bytes, record_bytes(0x40));
  }
}

constexpr auto kHs = RecordMode::Handshake;
constexpr auto kRec = RecordMode::Record;
constexpr auto kFail = RecordResult::Kind::Failed;
constexpr auto kGot = RecordResult::Kind::Record;
constexpr int kRecordBytes = -1;

INSTANTIATE_TEST_SUITE_P(
    Link, ReceiveRecordCases,
    ::testing::Values(
        RecordCase{"17 sync", {{0xF0, 17}, {0x5A, 1}, {0x40, kRecordBytes}}, kRec, kGot},
        RecordCase{"16 sync", {{0xF0, 16}, {0x5A, 1}, {0x40, kRecordBytes}}, kRec, kFail},
        RecordCase{"other byte restarts the run",
                   {{0xF0, 10}, {0x00, 1}, {0xF0, 16}, {0x5A, 1}, {0x40, kRecordBytes}},
                   kRec,
                   kFail},
        RecordCase{"full run after the other byte",
                   {{0xF0, 10}, {0x00, 1}, {0xF0, 17}, {0x5A, 1}, {0x40, kRecordBytes}},
                   kRec,
                   kGot},
        RecordCase{"run complete at byte 127",
                   {{0x00, 110}, {0xF0, 17}, {0x5A, 1}, {0x40, kRecordBytes}},
                   kRec,
                   kGot},
        RecordCase{"run complete at byte 128",
                   {{0x00, 111}, {0xF0, 17}, {0x5A, 1}, {0x40, kRecordBytes}},
                   kRec,
                   kFail},
        RecordCase{
            "127 extra sync", {{0xF0, 17 + 127}, {0x5A, 1}, {0x40, kRecordBytes}}, kRec, kGot},
        RecordCase{
            "128 extra sync", {{0xF0, 17 + 128}, {0x5A, 1}, {0x40, kRecordBytes}}, kRec, kFail},
        RecordCase{
            "other byte after the run", {{0xF0, 17}, {0x33, 1}, {0x40, kRecordBytes}}, kRec, kFail},
        RecordCase{"no reply after a handshake marker", {{0xF0, 17}, {0xA5, 1}}, kHs, kFail},
        RecordCase{"handshake mode takes no record alone",
                   {{0xF0, 17}, {0x5A, 1}, {0x40, kRecordBytes}},
                   kHs,
                   kFail}),
    [](const ::testing::TestParamInfo<RecordCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

TEST(ReceiveRecord, MarkerNotificationComesBetweenMarkerAndFirstRecordByte) {
  ScriptRig rig;
  rig.send_n(0xF0, 17);
  rig.send({0x5A});
  uint64_t first_byte_at = rig.script.end_ns();
  rig.send_record(0x40);
  rig.arm();
  uint64_t origin = rig.ports.time().now_ns();
  int calls = 0;
  uint64_t called_at = 0;
  std::function<void()> marker = [&] {
    ++calls;
    called_at = rig.ports.time().now_ns() - origin;
  };
  RecordResult result = rig.link.receive_record(0x378, RecordMode::Record, &marker);
  ASSERT_EQ(result.kind, RecordResult::Kind::Record);
  EXPECT_EQ(result.record.bytes, record_bytes(0x40));
  EXPECT_EQ(calls, 1);
  EXPECT_LT(called_at, first_byte_at);
  EXPECT_GT(called_at, first_byte_at - 2 * kBitNs);
}

TEST(ReceiveRecord, HandshakeMarkerInRecordModeRaisesTheLineAndReadsOneByte) {
  ScriptRig rig;
  rig.send_n(0xF0, 20);
  rig.send({0xA5});
  rig.send({0x13}, 400'000);
  rig.arm();
  RecordResult result = rig.link.receive_record(0x378, RecordMode::Record);
  EXPECT_EQ(result.kind, RecordResult::Kind::HandshakeReply);
  EXPECT_EQ(result.reply, 0x13);
  EXPECT_TRUE(rig.ports.port(0).pc_level());
  EXPECT_TRUE(rig.script.pc_level());
}

TEST(ReceiveRecord, HandshakeModeSkipsRecordsBeforeTheMarker) {
  ScriptRig rig;
  for (uint8_t seed : {0x10, 0x60, 0x90}) {
    rig.send_n(0xF0, 18);
    rig.send({0x5A});
    rig.send_record(seed);
  }
  rig.send_n(0xF0, 17);
  rig.send({0xA5});
  rig.send({0x11}, 300'000);
  rig.arm();
  int markers = 0;
  std::function<void()> marker = [&] { ++markers; };
  RecordResult result = rig.link.receive_record(0x378, RecordMode::Handshake, &marker);
  EXPECT_EQ(result.kind, RecordResult::Kind::HandshakeReply);
  EXPECT_EQ(result.reply, 0x11);
  EXPECT_EQ(markers, 3);  // each was read in full: the next burst's sync run was met
}

TEST(ReceiveRecord, ARecordCutShortFailsAfter13_73msOfSilence) {
  ScriptRig rig;
  rig.send_n(0xF0, 17);
  rig.send({0x5A});
  for (int i = 0; i < 10; ++i) rig.script.add_byte(static_cast<uint8_t>(0x40 + i));
  rig.arm();
  uint64_t line_quiet_at = rig.ports.time().now_ns() + rig.script.end_ns();
  RecordResult result = rig.link.receive_record(0x378, RecordMode::Record);
  EXPECT_FALSE(result.ok());
  // The wait for the eleventh byte began during the tenth byte's last bit.
  uint64_t silence = rig.ports.time().now_ns() - line_quiet_at;
  EXPECT_GE(silence, kTimeoutNs - 2 * kBitNs);
  EXPECT_LE(silence, kTimeoutNs);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(result.record.bytes[i], i < 10 ? 0x40 + i : 0) << i;
  }
}

// ---- The port scan ----

// A script that shows activity and answers the handshake with `version`.
void handshake_script(LineScript& script, uint8_t version, uint64_t delay_ns = 0) {
  if (delay_ns) script.add_level(true, delay_ns);
  for (int i = 0; i < 30; ++i) script.add_byte(0xF0);
  script.add_byte(0xA5);
  script.add_byte(version, 300'000);
}

TEST(FindLinkPort, EmptySlotsAreNeverTouched) {
  SimulatedPorts ports;
  ports.set_slot(0, 0x0000);
  ports.set_slot(1, 0xFFFF);
  ports.attach<sim::WireModule>(2, 0x278);
  ports.set_slot(3, 0x0000);
  Link link(ports);
  auto found = link.find_link_port();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->port, 0x278);
  EXPECT_EQ(found->version, 0x12);
  EXPECT_EQ(ports.stray_accesses(), 0u);
}

TEST(FindLinkPort, NoModuleFailsAfterTheScanLimit) {
  SimulatedPorts ports;
  ports.set_slot(0, 0x378);
  ports.set_slot(1, 0x0000);
  ports.set_slot(2, 0x278);
  Link link(ports);
  ports.begin_transfer();
  EXPECT_FALSE(link.find_link_port());
  // The timer set-up (at most 27.5 ms), then 364 windows of 13.73 ms.
  EXPECT_GE(ports.time().now_ns(), 364 * kTimeoutNs);
  EXPECT_LE(ports.time().now_ns(), 364 * kTimeoutNs + 28'000'000 + 364 * 10'000);
  EXPECT_EQ(ports.stray_accesses(), 0u);
  // Both candidates are left with their lines held at 0.
  EXPECT_FALSE(ports.port(0).pc_level());
  EXPECT_FALSE(ports.port(2).pc_level());
  EXPECT_TRUE(ports.in_transfer());  // the link never ends a transfer itself
}

TEST(FindLinkPort, WithoutPortsNothingWaits) {
  // No port to scan and no wire to time on: every operation ends at once.
  testing::NoPorts none;
  Link link(none);
  EXPECT_FALSE(link.find_link_port());
  EXPECT_FALSE(link.receive_byte(0x378));
  EXPECT_FALSE(link.receive_record(0x378, RecordMode::Record).ok());
  // A port that no slot holds is no port either.
  SimulatedPorts ports;
  ports.set_slot(0, 0x378);
  Link other(ports);
  EXPECT_FALSE(other.receive_byte(0x278));
  EXPECT_EQ(ports.time().accesses(), 0u);
}

TEST(FindLinkPort, FirstPortToSixteenChangesWinsAndSlotOrderBreaksTies) {
  // Slot 3's register is read 2 us after slot 2's in every pass: delayed by
  // those 2 us its script looks the same to the scan as slot 2's, a tie.
  for (auto [delay_2, delay_3, winner] : {std::tuple{0, 2'000, 1}, std::tuple{400'000, 0, 2}}) {
    SimulatedPorts ports;
    ports.set_slot(0, 0x3BC);  // a port with nothing attached
    auto& second = ports.attach<LineScript>(1, 0x378);
    auto& third = ports.attach<LineScript>(2, 0x278);
    handshake_script(second, 0x11, delay_2);
    handshake_script(third, 0x13, delay_3);
    // The scan begins after the timer set-up's 27.5 ms.
    second.arm(27'500'000);
    third.arm(27'500'000);
    Link link(ports);
    auto found = link.find_link_port();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->port, winner == 1 ? 0x378 : 0x278);
    EXPECT_EQ(found->version, winner == 1 ? 0x11 : 0x13);
    // Only the winner's line is released.
    EXPECT_TRUE(ports.port(winner).pc_level());
    EXPECT_FALSE(ports.port(winner == 1 ? 2 : 1).pc_level());
    EXPECT_FALSE(ports.port(0).pc_level());
  }
}

TEST(FindLinkPort, ALineAtZeroOnTheFirstPollCountsOneChange) {
  // 1 change at the first poll, 15 alternations, then a burst of exactly 17
  // sync bytes: the handshake succeeds only if the scan ends after the last
  // alternation, before the first sync byte's start edge.
  SimulatedPorts ports;
  auto& script = ports.attach<LineScript>(0, 0x378);
  script.add_level(false, 1'000'000);
  for (int i = 0; i < 15; ++i) script.add_level(i % 2 == 0, 500'000);
  script.add_level(true, 500'000);
  for (int i = 0; i < 17; ++i) script.add_byte(0xF0);
  script.add_byte(0xA5);
  script.add_byte(0x14, 300'000);
  Link link(ports);
  link.start_link_timer();  // so the script can start where the scan will
  script.arm(ports.time().now_ns() + 27'470'000);
  auto found = link.find_link_port();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, 0x14);
}

TEST(FindLinkPort, RecordsWithoutAHandshakeMarkerEndWithinTheScanLimit) {
  sim::WireModuleConfig config;
  config.faults.never_marker = true;
  SimulatedPorts ports;
  auto& module = ports.attach<sim::WireModule>(0, 0x378, config);
  Link link(ports);
  uint64_t called = ports.time().now_ns();
  EXPECT_FALSE(link.find_link_port());
  uint64_t took = ports.time().now_ns() - called;
  EXPECT_LE(took, 364 * kTimeoutNs);
  EXPECT_GE(took, 364 * kTimeoutNs - 3 * kTimeoutNs);
  EXPECT_GT(module.chars_sent(), 2000u);  // it was sending records all along
}

}  // namespace
}  // namespace brimo
