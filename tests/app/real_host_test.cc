// The module link brimo chooses: the real printer ports when one of them
// opens, the simulated module on printer port 1 otherwise.
#include "app/real_host.hh"

#include <gtest/gtest.h>

namespace brimo {
namespace {

// Ports that open as told and carry nothing.
class OpenablePorts : public ports::PpdevAccess {
 public:
  explicit OpenablePorts(std::array<bool, 4> openable) : openable_(openable) {}
  bool open_port(int index) override { return openable_[size_t(index)]; }
  void close_port(int) override {}
  void write_data(int, uint8_t) override {}
  uint8_t read_status(int) override { return 0x7F; }
  uint64_t monotonic_ns() override { return now_ += 1000; }
  bool enter_realtime() override { return false; }
  void leave_realtime() override {}

 private:
  std::array<bool, 4> openable_;
  uint64_t now_ = 0;
};

TEST(ModuleLink, RealPortsWhenOneOpensAndTheSimulatedModuleOtherwise) {
  int idles = 0;
  auto idle = [&] { ++idles; };
  auto none = choose_module_link(std::make_unique<OpenablePorts>(std::array<bool, 4>{}), idle);
  EXPECT_EQ(none.notice, "simulated module on printer port 1 (LPT1)");
  ASSERT_NE(none.simulated, nullptr);
  EXPECT_EQ(none.ports->base(0), 0x378);
  EXPECT_EQ(none.ports->base(1), 0x0000);

  auto real = choose_module_link(
      std::make_unique<OpenablePorts>(std::array<bool, 4>{false, false, true, false}), idle);
  EXPECT_EQ(real.notice, "printer port 3 (LPT3) through /dev/parport2");
  EXPECT_EQ(real.simulated, nullptr);
  EXPECT_EQ(real.ports->base(2), 0x3BC);
  // The link's waits reach what the app gave, every few milliseconds.
  platform::Wire& wire = *real.ports->wire(2);
  for (int i = 0; i < 7000; ++i) {
    wire.clock();  // a microsecond each
    wire.idle();
  }
  EXPECT_EQ(idles, 1);
}

}  // namespace
}  // namespace brimo
