// The ppdev bus with its system calls replaced by a model of the ports, whose
// cable leads to the wire-level module: the link's timing then runs on this
// bus's own clock-driven timer.
#include "ports/ppdev_bus.hh"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/module_fixture.hh"
#include "link/link_layer.hh"

namespace brimo {
namespace {

using ports::PpdevAccess;
using ports::PpdevBus;

// Ports in a virtual clock that every call moves on.
class ModelPpdev : public PpdevAccess {
 public:
  explicit ModelPpdev(std::array<bool, 4> openable) : openable_(openable) {}

  bool open_port(int index) override {
    asked.push_back(index);
    return index >= 0 && index < 4 && openable_[index];
  }
  void close_port(int index) override {
    if (closed) closed->push_back(index);
  }
  void write_data(int index, uint8_t value) override {
    now_ += 1000;
    data[index] = value;
    if (modules[index]) modules[index]->pc_line((value & 1) != 0, now_);
  }
  uint8_t read_status(int index) override {
    now_ += 1000;
    bool line = modules[index] ? modules[index]->line(now_) : true;
    return static_cast<uint8_t>(0x7F | (line ? 0x00 : 0x80));
  }
  uint64_t monotonic_ns() override {
    now_ += 300;
    return now_;
  }
  bool enter_realtime() override {
    ++entered;
    return grant_realtime;
  }
  void leave_realtime() override { ++left; }

  std::array<sim::WireModule*, 4> modules{};
  std::array<uint8_t, 4> data{};
  std::vector<int> asked;
  std::vector<int>* closed = nullptr;  // outlives the model, which the bus owns
  bool grant_realtime = false;
  int entered = 0;
  int left = 0;
  uint64_t now() const { return now_; }

 private:
  std::array<bool, 4> openable_;
  uint64_t now_ = 5'000'000'000;  // the monotonic clock is well under way
};

TEST(PpdevBus, DownloadAndADebugRecordPassThroughTheModelPorts) {
  for (bool granted : {true, false}) {
    testing::ScriptedProcessor program({{3'000'000, test::record_with(5)}});
    // The scripted program lives on the stack: hand the module a view of it.
    struct ProgramView : sim::Processor {
      explicit ProgramView(testing::ScriptedProcessor& p) : p(p) {}
      void start(std::array<uint8_t, 256>& e, uint64_t t) override { p.start(e, t); }
      std::optional<sim::RecordBytes> run(uint64_t& n, uint64_t u) override { return p.run(n, u); }
      void stop() override { p.stop(); }
      testing::ScriptedProcessor& p;
    };
    sim::WireModule wired({}, std::make_unique<ProgramView>(program));
    auto access = std::make_unique<ModelPpdev>(std::array<bool, 4>{false, true, false, false});
    ModelPpdev& model = *access;
    model.modules[1] = &wired;
    model.grant_realtime = granted;
    PpdevBus bus(std::move(access));
    EXPECT_EQ(bus.printer_slot(0), 0x0000);
    EXPECT_EQ(bus.printer_slot(1), 0x278);
    Link link(bus);

    bus.disable_interrupts();
    EXPECT_EQ(bus.realtime(), granted);
    auto found = link.find_link_port();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->port, 0x278);
    EXPECT_EQ(found->version, 0x12);
    auto image = test::every_byte_value();
    link.send_byte(found->port, 0xAA);
    for (int a = 0; a < 256; ++a) {
      link.send_byte(found->port, image[a]);
      auto answer = link.receive_byte(found->port);
      ASSERT_TRUE(answer) << a;
      EXPECT_EQ(*answer, image[a]) << a;
    }
    link.send_byte(found->port, 0xFF);
    RecordResult record;
    for (int i = 0; i < 10 && !record.ok(); ++i) {
      record = link.receive_record(found->port, RecordMode::Record);
    }
    ASSERT_EQ(record.kind, RecordResult::Kind::Record);
    EXPECT_EQ(link.record.bytes, test::record_with(5));
    EXPECT_EQ(wired.eeprom(), image);
    bus.enable_interrupts();
    EXPECT_EQ(model.entered, 1);
    EXPECT_EQ(model.left, 1);
  }
}

TEST(PpdevBus, PortsThatCannotBeOpenedAreEmptySlots) {
  auto access = std::make_unique<ModelPpdev>(std::array<bool, 4>{true, false, false, true});
  ModelPpdev& model = *access;
  std::vector<int> closed;
  model.closed = &closed;
  {
    PpdevBus bus(std::move(access));
    EXPECT_EQ(model.asked, (std::vector<int>{0, 1, 2, 3}));  // the four slots, nothing else
    EXPECT_EQ(bus.open_ports(), 2);
    EXPECT_EQ(bus.printer_slot(0), 0x378);
    EXPECT_EQ(bus.printer_slot(1), 0x0000);
    EXPECT_EQ(bus.printer_slot(2), 0x0000);
    EXPECT_EQ(bus.printer_slot(3), 0x2BC);
    EXPECT_EQ(bus.notice(),
              "printer ports 1 (LPT1), 4 (LPT4) through /dev/parport0, /dev/parport3");
    // The PC's lines start idle; registers of empty slots go nowhere.
    EXPECT_EQ(model.data[0], 0xFF);
    bus.out(0x278, 0xFE);
    EXPECT_EQ(bus.in(0x279), 0xFF);
    EXPECT_EQ(model.data[1], 0x00);
    // Nothing attached: the line reads 1, status bit 7 clear.
    EXPECT_EQ(bus.in(0x379) & 0x80, 0x00);
  }
  EXPECT_EQ(closed, (std::vector<int>{0, 3}));
}

TEST(PpdevBus, TimerCountsDownAt2386364TicksASecond) {
  auto access = std::make_unique<ModelPpdev>(std::array<bool, 4>{true, false, false, false});
  ModelPpdev& model = *access;
  PpdevBus bus(std::move(access));
  Link link(bus);
  link.start_link_timer();
  uint16_t first = link.read_link_timer();
  uint64_t t0 = model.now();
  while (model.now() - t0 < 10'000'000) model.monotonic_ns();
  uint16_t later = link.read_link_timer();
  // 10 ms and the clock reads of the second reading: 23,864 ticks.
  EXPECT_NEAR(static_cast<uint16_t>(first - later), 23864, 8);
}

}  // namespace
}  // namespace brimo
