#pragma once
// Stand-ins for a machine without files or printer ports.
#include "platform/bus.hh"
#include "platform/dos_files.hh"

namespace brimo::platform {

// File services of a machine without files: every name is missing.
class NoFiles : public DosFiles {
 public:
  DosResult open_read(const char*) override { return {2, 0}; }
  DosResult read(uint16_t, uint8_t*, uint16_t) override { return {6, 0}; }
  DosResult create(const char*) override { return {3, 0}; }
  DosResult write(uint16_t, const uint8_t*, uint16_t) override { return {6, 0}; }
  DosResult close(uint16_t) override { return {6, 0}; }
  DosResult change_directory(const char*) override { return {3, 0}; }
};

// A bus with no printer ports: every slot is empty, reads float high.
class NoBus : public Bus {
 public:
  void out(uint16_t, uint8_t) override {}
  uint8_t in(uint16_t) override { return 0xFF; }
  uint16_t printer_slot(int) override { return 0; }
  void disable_interrupts() override {}
  void enable_interrupts() override {}
};

}  // namespace brimo::platform
