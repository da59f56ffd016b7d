#pragma once
// The host's I/O bus as the module link reaches it: port reads and writes
// (printer-port registers, the interval timer on ports 0x40 and 0x43), the
// four printer-port slots of the BIOS data area, and the interrupt flag.
#include <cstdint>

namespace brimo::platform {

class Bus {
 public:
  virtual ~Bus() = default;
  virtual void out(uint16_t port, uint8_t value) = 0;
  virtual uint8_t in(uint16_t port) = 0;
  // Printer-port base address kept in BIOS slot 0 to 3 (0040:0008 + 2 * slot);
  // 0x0000 or 0xFFFF is an empty slot.
  virtual uint16_t printer_slot(int slot) = 0;
  virtual void disable_interrupts() = 0;
  virtual void enable_interrupts() = 0;
};

}  // namespace brimo::platform
