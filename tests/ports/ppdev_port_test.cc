// The ppdev ports with their system calls replaced by a model of the ports:
// the slots, the lines as the data and status registers carry them, the
// clock on the model's monotonic clock, and real-time scheduling during a
// transfer.
#include "ports/ppdev_port.hh"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/model_ppdev.hh"
#include "testing/ports/line_script.hh"

namespace brimo {
namespace {

using ports::PpdevPorts;
using test::ModelPpdev;

TEST(PpdevPorts, PortsThatCannotBeOpenedAreEmptySlots) {
  auto access = std::make_unique<ModelPpdev>(std::array<bool, 4>{true, false, false, true});
  ModelPpdev& model = *access;
  std::vector<int> closed;
  model.closed = &closed;
  {
    PpdevPorts ports(std::move(access));
    EXPECT_EQ(model.asked, (std::vector<int>{0, 1, 2, 3}));  // the four slots, nothing else
    EXPECT_EQ(ports.open_ports(), 2);
    EXPECT_EQ(ports.base(0), 0x378);
    EXPECT_EQ(ports.base(1), 0x0000);
    EXPECT_EQ(ports.base(2), 0x0000);
    EXPECT_EQ(ports.base(3), 0x2BC);
    EXPECT_EQ(ports.notice(),
              "printer ports 1 (LPT1), 4 (LPT4) through /dev/parport0, /dev/parport3");
    // The PC's lines start idle; empty slots have no wire.
    EXPECT_EQ(model.data[0], 0xFF);
    EXPECT_EQ(ports.wire(1), nullptr);
    EXPECT_EQ(ports.wire(2), nullptr);
    // The data register carries the PC's line in bit 0, the others set.
    ports.wire(3)->set_line(false);
    EXPECT_EQ(model.data[3], 0xFE);
    ports.wire(3)->set_line(true);
    EXPECT_EQ(model.data[3], 0xFF);
    // Nothing attached: status bit 7 clear, which is the line at 1.
    EXPECT_TRUE(ports.wire(0)->line());
  }
  EXPECT_EQ(closed, (std::vector<int>{0, 3}));
}

TEST(PpdevPorts, TheModulesLineIsStatusBit7Inverted) {
  testing::LineScript script;
  script.add_level(false, 10'000);
  auto access = std::make_unique<ModelPpdev>(std::array<bool, 4>{true, false, false, false});
  ModelPpdev& model = *access;
  model.devices[0] = &script;
  const uint64_t origin = model.now();
  script.arm(origin);
  PpdevPorts ports(std::move(access));
  EXPECT_FALSE(ports.wire(0)->line());  // status bit 7 set
  while (model.now() < origin + script.end_ns()) model.monotonic_ns();
  EXPECT_TRUE(ports.wire(0)->line());  // the script is over: bit 7 clear
}

TEST(PpdevPorts, ClockCountsDown2386364TicksASecond) {
  auto access = std::make_unique<ModelPpdev>(std::array<bool, 4>{true, false, false, false});
  ModelPpdev& model = *access;
  PpdevPorts ports(std::move(access));
  platform::Wire& wire = *ports.wire(0);
  uint16_t first = wire.clock();
  uint64_t t0 = model.now();
  while (model.now() - t0 < 10'000'000) model.monotonic_ns();
  uint16_t later = wire.clock();
  // 10 ms and the clock reads of the second reading: 23,864 ticks.
  EXPECT_NEAR(static_cast<uint16_t>(first - later), 23864, 8);
}

TEST(PpdevPorts, IdleRunsTheHookEveryFiveMillisecondsOfTheClock) {
  auto access = std::make_unique<ModelPpdev>(std::array<bool, 4>{true, false, false, false});
  ModelPpdev& model = *access;
  PpdevPorts ports(std::move(access));
  int hooks = 0;
  ports.set_idle_hook([&] { ++hooks; });
  platform::Wire& wire = *ports.wire(0);
  const uint64_t t0 = model.now();
  while (model.now() - t0 < 50'000'000) {
    wire.clock();
    wire.idle();
  }
  EXPECT_GE(hooks, 10);
  EXPECT_LE(hooks, 11);
}

TEST(PpdevPorts, ATransferLeftByAnExceptionGivesBackRealTimeScheduling) {
  // A wait for the module, as the port scan waits, that the idle hook ends
  // part-way, as a signal does.
  auto access = std::make_unique<ModelPpdev>(std::array<bool, 4>{true, false, false, false});
  ModelPpdev& model = *access;
  model.grant_realtime = true;
  PpdevPorts ports(std::move(access));
  struct Ended {};
  const uint64_t t0 = model.now();
  ports.set_idle_hook([&] {
    if (model.now() - t0 > 1'000'000'000) throw Ended{};
  });
  EXPECT_THROW(
      {
        platform::Transfer transfer(ports);
        EXPECT_TRUE(ports.realtime());
        platform::Wire& wire = *ports.wire(0);
        for (;;) {
          wire.set_line(false);
          (void)wire.line();
          (void)wire.clock();
          wire.idle();
        }
      },
      Ended);
  EXPECT_FALSE(ports.in_transfer());
  EXPECT_FALSE(ports.realtime());
  EXPECT_EQ(model.entered, 1);
  EXPECT_EQ(model.left, 1);
  // Within a few milliseconds of the hook's first chance after one second.
  EXPECT_LT(model.now() - t0, 1'010'000'000u);
}

}  // namespace
}  // namespace brimo
