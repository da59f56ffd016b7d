#pragma once
// The printer ports of a simulated PC, in virtual time: the four slots hold
// simulated ports with devices attached at the far end of their cables. Every
// use of a port's wire is one access, which lets a little virtual time pass;
// the link clock is computed from that time.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/printer_ports.hh"
#include "ports/port_device.hh"
#include "ports/virtual_time.hh"

namespace brimo::ports {

class SimulatedPorts;

class SimulatedPort : public platform::Wire {
 public:
  void set_line(bool level) override;
  bool line() override;
  uint16_t clock() override;
  void idle() override;
  // The polls that could not meet the target (its clock not reached, the
  // device's line steady) pass at once, as their accesses would have.
  void poll_ahead(const platform::PollTarget& target) override;
  // Paced, with a wait hook: virtual time follows the wall clock through the
  // hook's waits up to just before the device may begin a character, or
  // until the hook says that something else wants the program.
  void wait_for_activity() override;

  // The PC's line as last set (1 until it is first set).
  bool pc_level() const { return pc_level_; }
  PortDevice* device() { return device_.get(); }

 private:
  friend class SimulatedPorts;
  SimulatedPorts* owner_ = nullptr;
  bool pc_level_ = true;
  std::unique_ptr<PortDevice> device_;
};

class SimulatedPorts : public platform::PrinterPorts {
 public:
  explicit SimulatedPorts(Pacing pacing = Pacing::Unpaced,
                          uint64_t access_ns = VirtualTime::kDefaultAccessNs,
                          std::unique_ptr<WallClock> wall = nullptr);
  SimulatedPorts(const SimulatedPorts&) = delete;
  SimulatedPorts& operator=(const SimulatedPorts&) = delete;

  uint16_t base(int slot) override { return bases_[size_t(slot)]; }
  platform::Wire* wire(int slot) override;
  void begin_transfer() override { in_transfer_ = true; }
  // Paced, a transfer ends in step with the wall clock, however far ahead
  // its waits let virtual time run.
  void end_transfer() override {
    in_transfer_ = false;
    time_.settle();
  }

  // Puts a base address in a slot; 0x0000 or 0xFFFF leaves it empty. A port
  // with nothing attached reads its line at 1.
  void set_slot(int slot, uint16_t base);
  // Puts a port at `base` in the slot with a device the ports own.
  template <class Device, class... Args>
  Device& attach(int slot, uint16_t base, Args&&... args) {
    auto device = std::make_unique<Device>(std::forward<Args>(args)...);
    Device& ref = *device;
    set_slot(slot, base);
    ports_[size_t(slot)].device_ = std::move(device);
    return ref;
  }
  SimulatedPort& port(int slot) { return ports_[size_t(slot)]; }
  PortDevice* device(int slot) { return port(slot).device(); }

  VirtualTime& time() { return time_; }
  const VirtualTime& time() const { return time_; }
  bool in_transfer() const { return in_transfer_; }
  // How often a wire was asked for in an empty slot (the link never should).
  uint64_t stray_accesses() const { return stray_accesses_; }

  // Paced only: called from the wires' idle every few milliseconds of wall
  // time, so that the owner can show its screen and act on signals.
  void set_idle_hook(std::function<void()> hook) { idle_hook_ = std::move(hook); }
  // Paced only: how the owner waits between transfers while the module's
  // line stays quiet: up to the given wall time, showing its screen and
  // acting on signals meanwhile, and returning true early when a key is
  // waiting (or anything else wants the program). Without it a wire's
  // wait_for_activity returns at once.
  using WaitHook = std::function<bool(std::chrono::nanoseconds)>;
  void set_wait_hook(WaitHook hook) { wait_hook_ = std::move(hook); }

  // wait_for_activity leaves virtual time this far before the moment the
  // device may begin a character, so that the next receive sees the line
  // idle before its start bit; a wait shorter than kShortestWait passes
  // without one.
  static constexpr uint64_t kActivityMarginNs = 20'000;
  static constexpr std::chrono::nanoseconds kShortestWait = std::chrono::milliseconds(1);
  // The longest single wait when the device does nothing that time brings.
  static constexpr std::chrono::nanoseconds kLongestWait = std::chrono::seconds(10);

 private:
  friend class SimulatedPort;
  void idle();
  void poll_ahead(SimulatedPort& port, const platform::PollTarget& target);
  void wait_for_activity(SimulatedPort& port);

  VirtualTime time_;
  std::array<uint16_t, 4> bases_{};
  std::array<SimulatedPort, 4> ports_{};
  bool in_transfer_ = false;
  uint64_t stray_accesses_ = 0;
  std::function<void()> idle_hook_;
  WaitHook wait_hook_;
};

}  // namespace brimo::ports
