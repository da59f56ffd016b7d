// Any 256 bytes as a stored program: the processor runs them and the dump
// writes them out without reading or writing outside the EEPROM.
#include <cstddef>
#include <cstdint>

#include "simulator/image_dump.hh"
#include "simulator/interpreter.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < brimo::image::kImageBytes) return 0;
  brimo::image::Bytes image{};
  for (int i = 0; i < brimo::image::kImageBytes; ++i) image[size_t(i)] = data[i];
  brimo::sim::Eeprom eeprom = brimo::sim::eeprom_from_image(image);
  brimo::sim::Interpreter processor;
  processor.start(eeprom, 0);
  processor.step(5000);
  (void)brimo::sim::dump_image(image, nullptr);
  return 0;
}
