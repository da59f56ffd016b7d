#pragma once
// Stand-ins for a host without files or printer ports.
#include "platform/bus.hh"
#include "platform/dos_files.hh"

namespace brimo::testing {

// File services of a host without files: every name is missing.
class NoFiles : public platform::DosFiles {
 public:
  platform::DosResult open_read(const char*) override { return {2, 0}; }
  platform::DosResult read(uint16_t, uint8_t*, uint16_t) override { return {6, 0}; }
  platform::DosResult create(const char*) override { return {3, 0}; }
  platform::DosResult write(uint16_t, const uint8_t*, uint16_t) override { return {6, 0}; }
  platform::DosResult close(uint16_t) override { return {6, 0}; }
  platform::DosResult change_directory(const char*) override { return {3, 0}; }
};

// A bus with no printer ports: every slot is empty, reads float high.
class NoBus : public platform::Bus {
 public:
  void out(uint16_t, uint8_t) override {}
  uint8_t in(uint16_t) override { return 0xFF; }
  uint16_t printer_slot(int) override { return 0; }
  void disable_interrupts() override {}
  void enable_interrupts() override {}
};

}  // namespace brimo::testing
