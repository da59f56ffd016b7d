#include "ports/simulated_port.hh"

#include <algorithm>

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

void SimulatedPort::poll_ahead(const platform::PollTarget& target) {
  owner_->poll_ahead(*this, target);
}

void SimulatedPort::wait_for_activity() {
  owner_->wait_for_activity(*this);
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

void SimulatedPorts::poll_ahead(SimulatedPort& port, const platform::PollTarget& target) {
  const uint64_t access = time_.access_ns();
  const uint64_t now = time_.now_ns();
  const uint16_t elapsed = static_cast<uint16_t>(target.reference - platform::link_clock_at(now));
  if (access == 0 || elapsed >= target.ticks) return;
  const uint64_t poll_ns = (target.line_watched ? 2 : 1) * access;
  // Poll i (from 1) reads the clock at now + (i - 1) * poll_ns + access and
  // the line at now + i * poll_ns. The polls that read the clock before it
  // has moved far enough cannot meet the target by the clock ...
  const uint64_t clock_met =
      platform::link_ns_of_ticks(platform::link_ticks_at(now) + (target.ticks - elapsed));
  uint64_t polls = clock_met > now + access ? (clock_met - now - access - 1) / poll_ns + 1 : 0;
  // ... and those that read the line while the device keeps it steady
  // cannot by the line. Nothing attached: the line never moves.
  if (target.line_watched && port.device_) {
    const uint64_t steady = port.device_->line_outlook(now).steady_until_ns;
    polls = std::min(polls, steady > now ? (steady - now - 1) / poll_ns : 0);
  }
  if (polls > 0) time_.pass(polls * (poll_ns / access));
}

void SimulatedPorts::wait_for_activity(SimulatedPort& port) {
  if (time_.pacing() != Pacing::Paced || !wait_hook_ || !port.device_) return;
  PortDevice& device = *port.device_;
  for (;;) {
    const uint64_t now = time_.now_ns();
    const PortDevice::LineOutlook next = device.line_outlook(now);
    const uint64_t steady = next.next_char_ns;
    if (steady <= now + kActivityMarginNs) {
      // A character about to begin is activity. What else the device does
      // at once it may do ahead of the PC, which sees no difference unless
      // that starts a character, or stops it doing anything that time
      // brings (a program that ends): the caller looks at that.
      if (next.char_sure) return;
      device.advance(steady + 1);
      const uint64_t later = device.line_outlook(now).next_char_ns;
      if (later <= steady || later == kNeverNs) return;
      continue;
    }
    const uint64_t target = steady - kActivityMarginNs;
    // A device that does nothing time brings says so with a moment far off.
    const std::chrono::nanoseconds wait =
        target - now > uint64_t(kLongestWait.count()) ? kLongestWait : time_.wall_until(target);
    if (wait < kShortestWait) {
      time_.advance(target - now);
      continue;
    }
    const bool woken = wait_hook_(wait);
    time_.catch_up(target);
    if (woken) return;
  }
}

}  // namespace brimo::ports
