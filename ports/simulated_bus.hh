#pragma once
// The I/O bus of a simulated PC, in virtual time: every port access lets a
// little time pass, interval-timer channel 0 is computed from that time, and
// the four printer-port slots hold simulated ports with devices attached.
// Paced, virtual time is held to the wall clock (the bus sleeps while it is
// ahead, so busy-waits do not hold a core); unpaced, it runs as fast as the
// host allows, which is what tests use.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/bus.hh"
#include "ports/interval_timer.hh"
#include "ports/port_device.hh"

namespace brimo::ports {

enum class Pacing { Unpaced, Paced };

// The wall clock that pacing follows; a test puts a fake one in its place.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual std::chrono::nanoseconds now() = 0;
  virtual void sleep_for(std::chrono::nanoseconds time) = 0;
};

class SimulatedBus : public platform::Bus {
 public:
  static constexpr uint64_t kDefaultAccessNs = 1000;

  explicit SimulatedBus(Pacing pacing = Pacing::Unpaced, uint64_t access_ns = kDefaultAccessNs,
                        std::unique_ptr<WallClock> wall = nullptr);

  void out(uint16_t port, uint8_t value) override;
  uint8_t in(uint16_t port) override;
  uint16_t printer_slot(int slot) override;
  void disable_interrupts() override { interrupts_enabled_ = false; }
  void enable_interrupts() override { interrupts_enabled_ = true; }

  // Puts a base address in a slot; 0x0000 or 0xFFFF leaves it empty. A port
  // with nothing attached reads its line at 1.
  void set_slot(int slot, uint16_t base);
  // Puts a port at `base` in the slot with a device the bus owns.
  template <class Device, class... Args>
  Device& attach(int slot, uint16_t base, Args&&... args) {
    auto device = std::make_unique<Device>(std::forward<Args>(args)...);
    Device& ref = *device;
    set_slot(slot, base);
    ports_[slot].device = std::move(device);
    return ref;
  }
  PortDevice* device(int slot) { return ports_[slot].device.get(); }

  uint64_t now_ns() const { return now_ns_; }
  // Lets virtual time pass without touching a port.
  void advance(uint64_t ns) { now_ns_ += ns; }
  bool interrupts_enabled() const { return interrupts_enabled_; }
  uint8_t data_register(int slot) const { return ports_[slot].data; }
  // Accesses to addresses that are neither the timer nor a register of a
  // port in a slot (an empty slot's 0x0000 or 0xFFFF among them).
  uint64_t stray_accesses() const { return stray_accesses_; }
  uint64_t accesses() const { return accesses_; }

  // Paced only: called every few milliseconds of wall time while the bus is
  // in use, so that the owner can refresh its screen; pending signals are
  // acted on at the same moments (terminal::check_pending_signal).
  void set_idle_hook(std::function<void()> hook) { idle_hook_ = std::move(hook); }

 private:
  struct Port {
    uint16_t base = 0;
    uint8_t data = 0xFF;
    std::unique_ptr<PortDevice> device;
  };

  void step();
  void pace();
  int port_slot(uint16_t address) const;  // slot whose port has this register, or -1

  Pacing pacing_;
  uint64_t access_ns_;
  uint64_t now_ns_ = 0;
  uint64_t accesses_ = 0;
  uint64_t stray_accesses_ = 0;
  bool interrupts_enabled_ = true;
  std::array<uint16_t, 4> slots_{};
  std::array<Port, 4> ports_{};
  IntervalTimer timer_;

  std::function<void()> idle_hook_;
  std::unique_ptr<WallClock> wall_;
  std::chrono::nanoseconds wall_anchor_{};
  uint64_t virtual_anchor_ns_ = 0;
  std::chrono::nanoseconds last_idle_{};
};

}  // namespace brimo::ports
