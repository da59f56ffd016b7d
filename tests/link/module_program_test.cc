// The wire-level module with the interpreter behind it: a program
// downloaded over the link runs and its DEBUG records come back on the wire.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/module_fixture.hh"
#include "link/pot_program.hh"
#include "simulator/image_decoder.hh"
#include "simulator/interpreter.hh"
#include "simulator/surroundings.hh"

namespace brimo {
namespace {

TEST(ModuleProgram, PotToolProgramSendsMeasurementsAfterTheDownload) {
  // The Pot tool's built-in measuring program, pin number at EEPROM address 0.
  CompileResult pot_program;
  load_pot_program(pot_program, 3);
  const image::Bytes& image = pot_program.image;

  sim::Surroundings surroundings;
  surroundings.pots[3] = {sim::PotSource::Kind::Fixed, 640};
  auto simulated = sim::make_simulated_module_ports(
      ports::Pacing::Unpaced, std::make_unique<sim::Interpreter>(surroundings));
  sim::WireModule& module = sim::simulated_module(*simulated);
  Link link(*simulated);
  auto found = link.find_link_port();
  ASSERT_TRUE(found);
  link.send_byte(found->port, 0xAA);
  for (int a = 0; a < 256; ++a) {
    uint8_t byte = image[255 - a];  // EEPROM address a holds image byte 255 - a
    link.send_byte(found->port, byte);
    auto answer = link.receive_byte(found->port);
    ASSERT_TRUE(answer) << a;
    ASSERT_EQ(*answer, byte) << a;
  }
  link.send_byte(found->port, 0xFF);
  EXPECT_EQ(sim::image_from_eeprom(module.eeprom()), image);

  for (int i = 0; i < 3; ++i) {
    RecordResult result;
    for (int attempt = 0; attempt < 500 && !result.ok(); ++attempt) {
      result = link.receive_record(found->port, RecordMode::Record);
    }
    ASSERT_EQ(result.kind, RecordResult::Kind::Record) << i;
    const auto& r = result.record.bytes;
    EXPECT_EQ(r[8] | r[9] << 8, 19 + 26 + 22 + 16);  // the key: the bit after the DEBUG's field
    EXPECT_EQ(r[18], 3);                             // B0, the pin read from address 0
    EXPECT_EQ(r[10] | r[11] << 8, surroundings.pot_reading(3, 0));
  }
}

}  // namespace
}  // namespace brimo
