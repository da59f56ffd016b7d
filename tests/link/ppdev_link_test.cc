// The link on the ppdev ports, their system calls replaced by a model of the
// ports whose cable leads to the wire-level module: the link's timing then
// runs on the monotonic clock of the model.
#include <gtest/gtest.h>

#include <vector>

#include "fixtures/model_ppdev.hh"
#include "fixtures/module_fixture.hh"
#include "link/link_layer.hh"
#include "ports/ppdev_port.hh"

namespace brimo {
namespace {

using ports::PpdevPorts;
using test::ModelPpdev;

TEST(PpdevPorts, DownloadAndADebugRecordPassThroughTheModelPorts) {
  for (bool granted : {true, false}) {
    auto owned = std::make_unique<testing::ScriptedProcessor>(
        std::vector<testing::ScriptedStep>{{3'000'000, test::record_with(5)}});
    sim::WireModule wired({}, std::move(owned));
    auto access = std::make_unique<ModelPpdev>(std::array<bool, 4>{false, true, false, false});
    ModelPpdev& model = *access;
    model.devices[1] = &wired;
    model.grant_realtime = granted;
    PpdevPorts ports(std::move(access));
    EXPECT_EQ(ports.base(0), 0x0000);
    EXPECT_EQ(ports.base(1), 0x278);
    Link link(ports);

    ports.begin_transfer();
    EXPECT_EQ(ports.realtime(), granted);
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
    EXPECT_EQ(record.record.bytes, test::record_with(5));
    EXPECT_EQ(wired.eeprom(), image);
    ports.end_transfer();
    EXPECT_EQ(model.entered, 1);
    EXPECT_EQ(model.left, 1);
    // Every data register value had bits 1 to 7 set.
    EXPECT_EQ(model.odd_data_values, 0);
  }
}

}  // namespace
}  // namespace brimo
