#include "link/pot_program.hh"

#include <algorithm>
#include <array>

namespace brimo {

namespace {

constexpr std::array<uint8_t, kPotProgramBytes> kPotProgram = {
    0x00, 0x0C, 0x6B, 0x05, 0xB1, 0x11, 0xD1, 0x44, 0x7E, 0x0A, 0x79, 0x05, 0xBF, 0xFF};
constexpr uint16_t kPotProgramBits = 2047;

}  // namespace

void load_pot_program(CompileResult& workspace, uint8_t pin) {
  workspace.image.fill(0);
  std::copy(kPotProgram.begin(), kPotProgram.end(), workspace.image.begin());
  workspace.image[image::kImageBytes - 1] = pin;
  workspace.program_bits = kPotProgramBits;
  workspace.has_debug = false;
  workspace.data_locations.reset();
  workspace.data_locations.set(0);
  workspace.source.clear();
}

}  // namespace brimo
