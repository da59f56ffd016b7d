#pragma once
// Stand-ins for a host without files or printer ports.
#include "platform/dos_files.hh"
#include "platform/printer_ports.hh"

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

// A machine without printer ports: every slot is empty.
class NoPorts : public platform::PrinterPorts {
 public:
  uint16_t base(int) override { return 0x0000; }
  platform::Wire* wire(int) override { return nullptr; }
  void begin_transfer() override {}
  void end_transfer() override {}
};

}  // namespace brimo::testing
