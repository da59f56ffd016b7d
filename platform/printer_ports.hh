#pragma once
// The PC's four printer-port slots as the module link finds them: each holds
// a port's base address (or is empty) and, when it holds one, the port's
// wire. A transfer on the link is bracketed by begin and end, which is where
// a real port asks for steady timing.
#include <cstdint>

#include "platform/wire.hh"

namespace brimo::platform {

class PrinterPorts {
 public:
  virtual ~PrinterPorts() = default;
  // The base address in slot 0 to 3 (printer ports 1 to 4); 0x0000 or
  // 0xFFFF is an empty slot.
  virtual uint16_t base(int slot) = 0;
  // The wire of the port in a slot that is not empty.
  virtual Wire* wire(int slot) = 0;
  // A transfer begins or ends: between the two the link busy-waits on its
  // clock and wants as few interruptions as the system can give.
  virtual void begin_transfer() = 0;
  virtual void end_transfer() = 0;
};

inline bool empty_slot(uint16_t base) {
  return base == 0x0000 || base == 0xFFFF;
}

// One transfer for the lifetime of the object, so that a transfer left by
// an exception (a signal that ends the program) ends as well.
class Transfer {
 public:
  explicit Transfer(PrinterPorts& ports) : ports_(ports) { ports_.begin_transfer(); }
  ~Transfer() { ports_.end_transfer(); }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

 private:
  PrinterPorts& ports_;
};

}  // namespace brimo::platform
