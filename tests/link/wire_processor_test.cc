// The processor inside the wire-level module: a download over the simulated
// ports starts the program, and every DEBUG arrives as a record on the link.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "fixtures/image_builder.hh"
#include "link/link_layer.hh"
#include "ports/simulated_port.hh"
#include "simulator/interpreter.hh"
#include "simulator/simulated_module_ports.hh"

namespace brimo::sim {
namespace {

using test::ImageBuilder;
using I = image::Instruction;
namespace var = test::var;

struct Rig {
  Rig() {
    auto owned = std::make_unique<Interpreter>();
    processor = owned.get();
    ports = make_simulated_module_ports(ports::Pacing::Unpaced, std::move(owned));
    link = std::make_unique<Link>(*ports);
  }
  bool download(const image::Bytes& image) {
    auto found = link->find_link_port();
    if (!found) return false;
    port = found->port;
    link->send_byte(port, 0xAA);
    for (int a = 0; a < 256; ++a) {
      link->send_byte(port, image[size_t(255 - a)]);
      auto answer = link->receive_byte(port);
      if (!answer || *answer != image[size_t(255 - a)]) return false;
    }
    link->send_byte(port, 0xFF);
    return true;
  }
  // The bytes of the next record; nothing when none came.
  std::optional<ModuleRecord> next_record() {
    for (int i = 0; i < 200; ++i) {
      const RecordResult result = link->receive_record(port, RecordMode::Record);
      if (result.kind == RecordResult::Kind::Record) return result.record;
    }
    return std::nullopt;
  }
  Interpreter* processor;
  std::unique_ptr<ports::SimulatedPorts> ports;
  std::unique_ptr<Link> link;
  LinkPort port = 0;
};

TEST(WireMachine, DownloadedProgramSendsItsRecords) {
  Rig rig;
  ImageBuilder p;
  const uint16_t top = p.here();
  p.op(I::Let).k(1).var(var::b(0)).bits(4, 3).bits(1, 0);  // B0 = B0 + 1
  p.debug();
  p.op(I::Goto).addr(top);
  ASSERT_TRUE(rig.download(p.finish()));
  for (int n = 1; n <= 3; ++n) {
    const std::optional<ModuleRecord> record = rig.next_record();
    ASSERT_TRUE(record) << n;
    EXPECT_EQ(record->bytes[18], n);
    EXPECT_EQ(record->bytes[8], 19 + 20 + 16);  // after LET and the DEBUG's field
  }
  EXPECT_EQ(rig.processor->state(), ProcessorState::Running);
}

TEST(WireMachine, PotToolProgramReportsTheSweep) {
  Rig rig;
  image::Bytes image{};
  const uint8_t code[] = {0x00, 0x0C, 0x6B, 0x05, 0xB1, 0x11, 0xD1,
                          0x44, 0x7E, 0x0A, 0x79, 0x05, 0xBF, 0xFF};
  std::copy(std::begin(code), std::end(code), image.begin());
  image[255] = 4;
  rig.processor->surroundings().pots[4] = {PotSource::Kind::Fixed, 873};
  ASSERT_TRUE(rig.download(image));
  for (int n = 0; n < 3; ++n) {
    const std::optional<ModuleRecord> record = rig.next_record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->bytes[10] | record->bytes[11] << 8, 873);
  }
  // A sweeping pot moves between records.
  rig.processor->surroundings().pots[4] = {PotSource::Kind::Sweep, 0};
  const std::optional<ModuleRecord> first = rig.next_record();
  ASSERT_TRUE(first);
  const std::optional<ModuleRecord> second = rig.next_record();
  ASSERT_TRUE(second);
  EXPECT_NE(first->bytes[10] | first->bytes[11] << 8, second->bytes[10] | second->bytes[11] << 8);
}

}  // namespace
}  // namespace brimo::sim
