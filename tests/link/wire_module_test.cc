// The link layer against the wire-level module: connection, download,
// records, new connections and the module's faults.
#include <gtest/gtest.h>

#include "link/link_timing.hh"
#include "module_fixture.hh"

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
  EXPECT_EQ(rig.bus->data_register(0), 0xFF);  // released after the marker
  auto image = test::every_byte_value();
  auto answers = rig.download(image);
  ASSERT_EQ(answers.size(), 256u);
  for (int a = 0; a < 256; ++a) EXPECT_EQ(answers[a], image[a]) << "address " << a;
  EXPECT_EQ(rig.module->eeprom(), image);

  int markers = 0;
  std::function<void()> marker = [&] { ++markers; };
  auto first = rig.next_record(&marker);
  ASSERT_EQ(first.kind, RecordResult::Kind::Record);
  EXPECT_EQ(rig.link->record.bytes, record_with(1));
  auto second = rig.next_record(&marker);
  ASSERT_EQ(second.kind, RecordResult::Kind::Record);
  EXPECT_EQ(rig.link->record.bytes, record_with(2));
  EXPECT_EQ(markers, 2);
  EXPECT_EQ(rig.module->stage(), sim::WireModule::Stage::Running);
  ASSERT_EQ(rig.program->starts(), 1);
  EXPECT_EQ(rig.program->started_with(), image);
}

}  // namespace
}  // namespace brimo
