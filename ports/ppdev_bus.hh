#pragma once
// The I/O bus over real printer ports through Linux's ppdev interface:
// /dev/parport0 to /dev/parport3 stand for the four printer-port slots (base
// addresses 0x378, 0x278, 0x3BC and 0x2BC), interval-timer channel 0 is
// stood in for by the monotonic clock, and "interrupts off" asks for a
// real-time scheduling class and locked memory, where the system allows them,
// for as long as a transfer runs.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bus.hh"
#include "ports/interval_timer.hh"

namespace brimo::ports {

// What the bus needs from the system, so that a test can put a port model in
// its place. The system's own is ioctl calls and clock_gettime.
class PpdevAccess {
 public:
  virtual ~PpdevAccess() = default;
  // Opens and claims /dev/parport<index>, index 0 to 3; false when it cannot.
  virtual bool open_port(int index) = 0;
  virtual void close_port(int index) = 0;
  virtual void write_data(int index, uint8_t value) = 0;
  virtual uint8_t read_status(int index) = 0;
  virtual uint64_t monotonic_ns() = 0;
  // Real-time scheduling and locked memory while a transfer runs; true when
  // real-time scheduling was granted. Refusal is no error.
  virtual bool enter_realtime() = 0;
  virtual void leave_realtime() = 0;
};

std::unique_ptr<PpdevAccess> make_system_ppdev_access();

class PpdevBus : public platform::Bus {
 public:
  static constexpr std::array<uint16_t, 4> kBases{0x378, 0x278, 0x3BC, 0x2BC};

  // Opens every port it can; the others are empty slots.
  explicit PpdevBus(std::unique_ptr<PpdevAccess> access);
  ~PpdevBus() override;
  PpdevBus(const PpdevBus&) = delete;
  PpdevBus& operator=(const PpdevBus&) = delete;

  void out(uint16_t port, uint8_t value) override;
  uint8_t in(uint16_t port) override;
  uint16_t printer_slot(int slot) override;
  void disable_interrupts() override;
  void enable_interrupts() override;

  int open_ports() const;
  // The banner's notice: the ports in use, e.g. "printer port 1 (LPT1) through /dev/parport0".
  std::string notice() const;
  bool in_transfer() const { return in_transfer_; }
  bool realtime() const { return realtime_; }

 private:
  int slot_of(uint16_t address, uint16_t offset) const;

  std::unique_ptr<PpdevAccess> access_;
  std::array<bool, 4> open_{};
  IntervalTimer timer_;
  bool in_transfer_ = false;
  bool realtime_ = false;
  uint64_t last_signal_check_ns_ = 0;
};

}  // namespace brimo::ports
