// The simulated printer ports: virtual time that every wire access moves on,
// the link clock computed from it, the PC's line reaching the device and the
// device's line read back, and pacing to the wall clock, which virtual time
// catches up with (and no more than ten seconds of it).
#include "ports/simulated_port.hh"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "testing/ports/line_script.hh"

namespace brimo {
namespace {

using ports::SimulatedPorts;

TEST(SimulatedPorts, ClockCounts2386364TicksASecondDownAndWraps) {
  SimulatedPorts ports;
  ports.set_slot(0, 0x378);
  platform::Wire& wire = *ports.wire(0);
  const uint16_t first = wire.clock();
  // 10 ms later: 23,863.64 ticks, and the microsecond of the reading itself
  // (2.39 ticks).
  ports.time().advance(10'000'000);
  EXPECT_NEAR(static_cast<uint16_t>(first - wire.clock()), 23863 + 2, 1);
  // 65536 ticks are 27.4625 ms: the reading comes round.
  const uint16_t before = wire.clock();
  ports.time().advance(27'462'500 - 1000);
  EXPECT_NEAR(static_cast<uint16_t>(before - wire.clock()), 0, 1);
}

TEST(SimulatedPorts, EveryWireAccessLetsAMicrosecondPassAndIdleNone) {
  SimulatedPorts ports;
  ports.set_slot(0, 0x378);
  platform::Wire& wire = *ports.wire(0);
  wire.line();
  wire.set_line(false);
  wire.clock();
  wire.idle();
  EXPECT_EQ(ports.time().now_ns(), 3000u);
  EXPECT_EQ(ports.time().accesses(), 3u);
}

TEST(SimulatedPorts, ThePcsLineReachesTheDeviceAndTheDevicesLineIsRead) {
  SimulatedPorts ports;
  auto& device = ports.attach<testing::LineScript>(1, 0x278);
  device.add_level(true, 10'000);
  device.add_level(false, 10'000);
  platform::Wire& wire = *ports.wire(1);
  wire.set_line(false);
  EXPECT_FALSE(device.pc_level());
  EXPECT_FALSE(ports.port(1).pc_level());
  wire.set_line(true);
  EXPECT_TRUE(device.pc_level());
  EXPECT_EQ(device.pc_changes(), 2);
  EXPECT_TRUE(wire.line());
  ports.time().advance(12'000);
  EXPECT_FALSE(wire.line());
  ports.time().advance(12'000);
  EXPECT_TRUE(wire.line());  // the script is over: idle
  EXPECT_EQ(ports.stray_accesses(), 0u);
}

TEST(SimulatedPorts, EmptySlotsHaveNoWire) {
  SimulatedPorts ports;
  ports.set_slot(0, 0x0000);
  ports.set_slot(1, 0xFFFF);
  ports.set_slot(2, 0x3BC);
  EXPECT_EQ(ports.base(0), 0x0000);
  EXPECT_EQ(ports.base(1), 0xFFFF);
  EXPECT_EQ(ports.base(2), 0x3BC);
  ASSERT_NE(ports.wire(2), nullptr);
  EXPECT_TRUE(ports.wire(2)->line());  // nothing attached: the line reads 1
  EXPECT_EQ(ports.stray_accesses(), 0u);
  EXPECT_EQ(ports.wire(0), nullptr);
  EXPECT_EQ(ports.wire(1), nullptr);
  EXPECT_EQ(ports.stray_accesses(), 2u);
}

// A wall clock that moves only when the ports sleep, or when the test says.
class FakeWall : public ports::WallClock {
 public:
  explicit FakeWall(std::chrono::nanoseconds* now, std::chrono::nanoseconds* slept)
      : now_(now), slept_(slept) {}
  std::chrono::nanoseconds now() override { return *now_; }
  void sleep_for(std::chrono::nanoseconds time) override {
    *now_ += time;
    *slept_ += time;
  }

 private:
  std::chrono::nanoseconds* now_;
  std::chrono::nanoseconds* slept_;
};

TEST(SimulatedPorts, PacedTimeSleepsWhenFarAheadSettlesAtATransfersEndAndIdleCallsTheHook) {
  using std::chrono::milliseconds;
  std::chrono::nanoseconds wall{milliseconds(1000)};
  std::chrono::nanoseconds slept{};
  SimulatedPorts ports(ports::Pacing::Paced, ports::VirtualTime::kDefaultAccessNs,
                       std::make_unique<FakeWall>(&wall, &slept));
  ports.set_slot(0, 0x378);
  platform::Wire& wire = *ports.wire(0);
  int hooks = 0;
  ports.set_idle_hook([&] { ++hooks; });
  // 200 ms of wire accesses: virtual time runs up to 50 ms ahead, then the
  // ports sleep until the wall clock has caught up, and idle runs the hook
  // once the wall clock has moved 5 ms since it last did.
  for (int i = 0; i < 200'000; ++i) {
    wire.clock();
    wire.idle();
  }
  EXPECT_GE(slept, milliseconds(150));
  EXPECT_LE(slept, milliseconds(200));
  EXPECT_GE(hooks, 3);
  EXPECT_LE(hooks, 4);
  // Without idle the hook never runs, however long the accesses go on.
  const int before = hooks;
  for (int i = 0; i < 200'000; ++i) wire.clock();
  EXPECT_EQ(hooks, before);

  // A transfer ends in step with the wall clock.
  ports.begin_transfer();
  for (int i = 0; i < 30'000; ++i) wire.clock();
  ports.end_transfer();
  EXPECT_EQ(wall, std::chrono::nanoseconds(1000'000'000 + ports.time().now_ns()));

  // The program was busy elsewhere for a second: that lag is forgotten, not
  // made up by a second of unpaced running.
  wall += milliseconds(1000);
  slept = {};
  for (int i = 0; i < 200'000; ++i) wire.clock();
  EXPECT_GE(slept, milliseconds(150));

  // Unpaced, the same accesses never sleep, and idle never runs the hook.
  std::chrono::nanoseconds unpaced_slept{};
  SimulatedPorts fast(ports::Pacing::Unpaced, ports::VirtualTime::kDefaultAccessNs,
                      std::make_unique<FakeWall>(&wall, &unpaced_slept));
  fast.set_slot(0, 0x378);
  int fast_hooks = 0;
  fast.set_idle_hook([&] { ++fast_hooks; });
  fast.begin_transfer();
  for (int i = 0; i < 200'000; ++i) {
    fast.wire(0)->clock();
    fast.wire(0)->idle();
  }
  fast.end_transfer();
  EXPECT_EQ(unpaced_slept.count(), 0);
  EXPECT_EQ(fast_hooks, 0);
}

TEST(VirtualTimeCatchUp, FollowsTheWallClockUpToItsLimit) {
  std::chrono::nanoseconds wall{0}, slept{0};
  ports::VirtualTime time(ports::Pacing::Paced, 1000, std::make_unique<FakeWall>(&wall, &slept));
  wall += std::chrono::seconds(1);
  time.catch_up();
  EXPECT_EQ(time.now_ns(), 1'000'000'000u);
  EXPECT_EQ(time.wall_until(1'250'000'000), std::chrono::milliseconds(250));
  EXPECT_EQ(time.wall_until(500'000'000), std::chrono::nanoseconds(0));
  // A PC that was away for a minute makes up ten seconds of it, and follows
  // the wall clock from there.
  wall += std::chrono::seconds(60);
  time.catch_up();
  EXPECT_EQ(time.now_ns(), 11'000'000'000u);
  wall += std::chrono::milliseconds(5);
  time.catch_up();
  EXPECT_EQ(time.now_ns(), 11'005'000'000u);
  // Unpaced time never moves by itself.
  ports::VirtualTime unpaced;
  unpaced.catch_up();
  EXPECT_EQ(unpaced.now_ns(), 0u);
}

}  // namespace
}  // namespace brimo
