// A simulated wire lets the polls of a wait that cannot meet its target pass
// at once. Those polls would have read nothing new: a connection, a download
// and records with quiet time between them put the same levels on the PC's
// line at the same moments, and the PC receives the same bytes at the same
// moments, as when every poll is made.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <tuple>
#include <vector>

#include "fixtures/image_builder.hh"
#include "link/download.hh"
#include "link/record_reader.hh"
#include "ports/simulated_port.hh"
#include "simulator/interpreter.hh"
#include "simulator/wire_module.hh"

namespace brimo {
namespace {

using test::ImageBuilder;
using I = image::Instruction;

// The module, with every level the PC puts on its line written down.
class WatchedModule final : public ports::PortDevice {
 public:
  explicit WatchedModule(std::unique_ptr<sim::Processor> processor)
      : module_({}, std::move(processor)) {}
  void pc_line(bool level, uint64_t now_ns) override {
    pc_levels.emplace_back(now_ns, level);
    module_.pc_line(level, now_ns);
  }
  bool line(uint64_t now_ns) override { return module_.line(now_ns); }
  LineOutlook line_outlook(uint64_t now_ns) override { return module_.line_outlook(now_ns); }
  void advance(uint64_t now_ns) override { module_.advance(now_ns); }
  std::vector<std::tuple<uint64_t, bool>> pc_levels;

 private:
  sim::WireModule module_;
};

// The same ports with wires that take no hint: every poll is made.
class EveryPoll final : public platform::PrinterPorts {
 public:
  explicit EveryPoll(ports::SimulatedPorts& ports) : ports_(ports) {
    for (int slot = 0; slot < 4; ++slot) wires_[size_t(slot)].real = &ports.port(slot);
  }
  uint16_t base(int slot) override { return ports_.base(slot); }
  platform::Wire* wire(int slot) override {
    return ports_.wire(slot) ? &wires_[size_t(slot)] : nullptr;
  }
  void begin_transfer() override { ports_.begin_transfer(); }
  void end_transfer() override { ports_.end_transfer(); }

 private:
  struct Polled final : platform::Wire {
    void set_line(bool level) override { real->set_line(level); }
    bool line() override { return real->line(); }
    uint16_t clock() override { return real->clock(); }
    void idle() override { real->idle(); }
    platform::Wire* real = nullptr;
  };
  ports::SimulatedPorts& ports_;
  std::array<Polled, 4> wires_{};
};

struct Received {
  uint64_t at_ns;
  RecordResult::Kind kind;
  std::array<uint8_t, wire::kRecordBytes> bytes;
  bool operator==(const Received&) const = default;
};

struct Conversation {
  std::vector<std::tuple<uint64_t, bool>> pc_levels;
  std::vector<Received> received;
  uint64_t end_ns = 0;
};

// "again: POT 3, 200, B0 : DEBUG : PAUSE 37 : GOTO again", the pot sweeping,
// so that a measurement taken at another moment reads another value.
image::Bytes measuring_program() {
  ImageBuilder p;
  const uint16_t again = p.here();
  p.op(I::Pot).k(3).k(200).var(test::var::b(0));
  p.debug();
  p.op(I::Pause).k(37);
  p.op(I::Goto).addr(again);
  return p.finish();
}

Conversation converse(bool every_poll) {
  ports::SimulatedPorts ports;
  WatchedModule& module =
      ports.attach<WatchedModule>(0, 0x378, std::make_unique<sim::Interpreter>());
  EveryPoll polled(ports);
  platform::PrinterPorts& used = every_poll ? static_cast<platform::PrinterPorts&>(polled) : ports;
  Link link(used);
  Conversation c;
  const DownloadResult download = download_image(link, measuring_program());
  EXPECT_TRUE(download.started());
  // Two seconds of tries, as the DEBUG window makes them.
  while (ports.time().now_ns() < 3'500'000'000) {
    const RecordResult r = read_record(link, download.port);
    c.received.push_back({ports.time().now_ns(), r.kind, r.record.bytes});
  }
  c.pc_levels = module.pc_levels;
  c.end_ns = ports.time().now_ns();
  return c;
}

TEST(PollsAhead, ChangeNothingOnTheWireNorInWhatThePcReceives) {
  const Conversation ahead = converse(false);
  const Conversation polled = converse(true);
  EXPECT_EQ(ahead.pc_levels, polled.pc_levels);
  ASSERT_EQ(ahead.received.size(), polled.received.size());
  int records = 0;
  for (size_t i = 0; i < ahead.received.size(); ++i) {
    EXPECT_EQ(ahead.received[i], polled.received[i]) << "try " << i;
    if (polled.received[i].kind == RecordResult::Kind::Record) ++records;
  }
  // The conversation had records, and the measurements in them differ.
  EXPECT_GT(records, 10);
  EXPECT_EQ(ahead.end_ns, polled.end_ns);
}

}  // namespace
}  // namespace brimo
