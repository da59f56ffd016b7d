#pragma once
// The printer ports of the machine brimo runs on, through Linux's ppdev
// interface: /dev/parport0 to /dev/parport3 stand for the four printer-port
// slots (base addresses 0x378, 0x278, 0x3BC and 0x2BC). A port's wire is its
// data bit 0 and its BUSY input; the link clock is the monotonic clock; a
// transfer asks for a real-time scheduling class and locked memory, where
// the system allows them, for as long as it runs.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/printer_ports.hh"

namespace brimo::ports {

// What the ports need from the system, so that a test can put a port model in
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

class PpdevPorts;

class PpdevPort : public platform::Wire {
 public:
  // Writes 0xFE or 0xFF: bits 1 to 7 of the data register are always set.
  void set_line(bool level) override;
  // The BUSY input is reported inverted: status bit 7 set is the line at 0.
  bool line() override;
  uint16_t clock() override;
  void idle() override;

 private:
  friend class PpdevPorts;
  PpdevPorts* owner_ = nullptr;
  int index_ = 0;
};

class PpdevPorts : public platform::PrinterPorts {
 public:
  static constexpr std::array<uint16_t, 4> kBases{0x378, 0x278, 0x3BC, 0x2BC};

  // Opens every port it can; the others are empty slots.
  explicit PpdevPorts(std::unique_ptr<PpdevAccess> access);
  ~PpdevPorts() override;
  PpdevPorts(const PpdevPorts&) = delete;
  PpdevPorts& operator=(const PpdevPorts&) = delete;

  uint16_t base(int slot) override;
  platform::Wire* wire(int slot) override;
  void begin_transfer() override;
  void end_transfer() override;

  int open_ports() const;
  // The banner's notice: the ports in use, e.g. "printer port 1 (LPT1) through /dev/parport0".
  std::string notice() const;
  bool in_transfer() const { return in_transfer_; }
  bool realtime() const { return realtime_; }

  // Called from the wires' idle every few milliseconds of the clock, so
  // that the owner can show its screen and act on signals.
  void set_idle_hook(std::function<void()> hook) { idle_hook_ = std::move(hook); }

 private:
  friend class PpdevPort;
  uint16_t clock();
  void idle();

  std::unique_ptr<PpdevAccess> access_;
  std::array<bool, 4> open_{};
  std::array<PpdevPort, 4> wires_{};
  bool in_transfer_ = false;
  bool realtime_ = false;
  std::function<void()> idle_hook_;
  uint64_t last_clock_ns_ = 0;  // the monotonic clock at the last reading
  uint64_t last_idle_ns_ = 0;
};

}  // namespace brimo::ports
