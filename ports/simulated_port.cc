/*
 * Every set, read or clock use of a wire first lets virtual time pass, and a device attached to
 * the port is then called with the new time. Ports reach that clock through their owner, which
 * also decides in idle() whether the hook runs.
 */
#include "ports/simulated_port.hh"

namespace brimo::ports {

void SimulatedPort::set_line(bool level) {
  VirtualTime& time = owner_->time();
  time.step();
  pc_level_ = level;
  if (device_) device_->pc_line(level, time.now_ns());
}

bool SimulatedPort::line() {
  VirtualTime& time = owner_->time();
  time.step();
  return device_ ? device_->line(time.now_ns()) : true;
}

uint16_t SimulatedPort::clock() {
  VirtualTime& time = owner_->time();
  time.step();
  return platform::link_clock_at(time.now_ns());
}

void SimulatedPort::idle() {
  owner_->idle();
}

SimulatedPorts::SimulatedPorts(Pacing pacing, uint64_t access_ns, std::unique_ptr<WallClock> wall)
    : time_(pacing, access_ns, std::move(wall)) {
  for (SimulatedPort& port : ports_) port.owner_ = this;
}

platform::Wire* SimulatedPorts::wire(int slot) {
  if (platform::empty_slot(bases_[size_t(slot)])) {
    ++stray_accesses_;
    return nullptr;
  }
  return &ports_[size_t(slot)];
}

void SimulatedPorts::set_slot(int slot, uint16_t base) {
  bases_[size_t(slot)] = base;
  SimulatedPort& port = ports_[size_t(slot)];
  port.pc_level_ = true;
  port.device_.reset();
}

void SimulatedPorts::idle() {
  // The hook is tested first, since idle_due() uses up the period when it says yes.
  if (idle_hook_ && time_.idle_due()) idle_hook_();
}

}  // namespace brimo::ports
