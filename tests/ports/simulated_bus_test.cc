// The simulated bus: virtual time, timer channel 0 in square-wave mode, and
// the printer ports' data and status registers.
#include "ports/simulated_bus.hh"

#include <gtest/gtest.h>

#include "link/link_layer.hh"
#include "testing/line_script.hh"

namespace brimo {
namespace {

using ports::SimulatedBus;

TEST(SimulatedBus, TimerCountsDownTwoPerClockAndReloadsAt65536) {
  SimulatedBus bus;
  Link link(bus);
  link.start_link_timer();
  // Just after the reload the counter is near the top of its range.
  uint16_t first = link.read_link_timer();
  EXPECT_GE(first, 0xFF00);
  EXPECT_EQ(first % 2, 0);
  // 10 ms later: 11,931.82 clocks, so 23,863 ticks less (give or take the
  // accesses of the reading itself).
  bus.advance(10'000'000);
  uint16_t later = link.read_link_timer();
  int dropped = static_cast<uint16_t>(first - later);
  EXPECT_NEAR(dropped, 23863 + 7, 4);
  // A full counter period is 32768 clocks, 27.46 ms: the reading comes round.
  uint16_t before = link.read_link_timer();
  bus.advance(27'462'700 - 3000);
  EXPECT_NEAR(static_cast<uint16_t>(before - link.read_link_timer()), 0, 4);
}

TEST(SimulatedBus, StartLinkTimerWaitsForOneReload) {
  SimulatedBus bus;
  Link link(bus);
  bus.advance(5'000'000);
  uint64_t start = bus.now_ns();
  link.start_link_timer();
  uint64_t took = bus.now_ns() - start;
  // Programming reloads at once; the counter passes below 0x8000 and reloads
  // again one period (27.46 ms) later.
  EXPECT_GE(took, 27'400'000u);
  EXPECT_LE(took, 27'500'000u);
}

TEST(SimulatedBus, EveryAccessLetsAMicrosecondPass) {
  SimulatedBus bus;
  bus.set_slot(0, 0x378);
  bus.in(0x379);
  bus.out(0x378, 0xFE);
  bus.in(0x40);
  EXPECT_EQ(bus.now_ns(), 3000u);
  EXPECT_EQ(bus.accesses(), 3u);
}

TEST(SimulatedBus, DataBitZeroReachesTheDeviceAndStatusBit7IsItsLineInverted) {
  SimulatedBus bus;
  auto& device = bus.attach<testing::LineScript>(1, 0x278);
  device.add_level(true, 10'000);
  device.add_level(false, 10'000);
  bus.out(0x278, 0xFE);
  EXPECT_FALSE(device.pc_level());
  EXPECT_EQ(bus.data_register(1), 0xFE);
  bus.out(0x278, 0x01);
  EXPECT_TRUE(device.pc_level());
  EXPECT_EQ(device.pc_changes(), 2);
  EXPECT_EQ(bus.in(0x279) & 0x80, 0x00);  // line at 1
  bus.advance(12'000);
  EXPECT_EQ(bus.in(0x279) & 0x80, 0x80);  // line at 0
  bus.advance(12'000);
  EXPECT_EQ(bus.in(0x279) & 0x80, 0x00);  // the script is over: idle
  EXPECT_EQ(bus.stray_accesses(), 0u);
}

TEST(SimulatedBus, EmptySlotsAndUnknownAddressesAreStray) {
  SimulatedBus bus;
  bus.set_slot(0, 0x0000);
  bus.set_slot(1, 0xFFFF);
  bus.set_slot(2, 0x3BC);
  EXPECT_EQ(bus.printer_slot(0), 0x0000);
  EXPECT_EQ(bus.printer_slot(1), 0xFFFF);
  EXPECT_EQ(bus.printer_slot(2), 0x3BC);
  EXPECT_EQ(bus.in(0x3BD) & 0x80, 0x00);  // nothing attached: the line reads 1
  EXPECT_EQ(bus.stray_accesses(), 0u);
  bus.out(0x0000, 0xFE);
  bus.in(0xFFFF);
  EXPECT_EQ(bus.stray_accesses(), 2u);
}

// A wall clock that moves only when the bus sleeps, or when the test says.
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

TEST(SimulatedBus, PacedBusSleepsWhileAheadAndCallsTheIdleHook) {
  using std::chrono::milliseconds;
  std::chrono::nanoseconds wall{milliseconds(1000)};
  std::chrono::nanoseconds slept{};
  SimulatedBus bus(ports::Pacing::Paced, SimulatedBus::kDefaultAccessNs,
                   std::make_unique<FakeWall>(&wall, &slept));
  int hooks = 0;
  bus.set_idle_hook([&] { ++hooks; });
  // 20 ms of port accesses: the bus sleeps until the wall clock catches up,
  // and the hook runs every 5 ms of wall time.
  for (int i = 0; i < 20'000; ++i) bus.in(0x40);
  EXPECT_GE(slept, milliseconds(18));
  EXPECT_LE(slept, milliseconds(20));
  EXPECT_GE(hooks, 3);
  EXPECT_LE(hooks, 4);

  // The program was busy elsewhere for a second: that lag is forgotten, not
  // made up by a second of unpaced running.
  wall += milliseconds(1000);
  slept = {};
  for (int i = 0; i < 20'000; ++i) bus.in(0x40);
  EXPECT_GE(slept, milliseconds(18));

  // Unpaced, the same accesses never sleep.
  std::chrono::nanoseconds unpaced_slept{};
  SimulatedBus fast(ports::Pacing::Unpaced, SimulatedBus::kDefaultAccessNs,
                    std::make_unique<FakeWall>(&wall, &unpaced_slept));
  for (int i = 0; i < 20'000; ++i) fast.in(0x40);
  EXPECT_EQ(unpaced_slept.count(), 0);
}

}  // namespace
}  // namespace brimo
