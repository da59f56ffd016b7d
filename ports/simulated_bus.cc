#include "ports/simulated_bus.hh"

#include <thread>

#include "terminal/signals.hh"

namespace brimo::ports {

namespace {

constexpr uint16_t kTimerChannel0 = IntervalTimer::kChannel0;
constexpr uint16_t kTimerControl = IntervalTimer::kControl;
// Pacing looks at the wall clock once per this many accesses (about 64 us of
// virtual time), sleeps when virtual time is this far ahead, and forgets a lag
// (the program was busy elsewhere, the bus unused) longer than kMaxLag.
constexpr uint64_t kPaceEvery = 64;
constexpr auto kMaxLead = std::chrono::milliseconds(1);
constexpr auto kMaxLag = std::chrono::milliseconds(50);
constexpr auto kIdleEvery = std::chrono::milliseconds(5);
// Status register bits 0 to 6 of a port with nothing driving them.
constexpr uint8_t kStatusIdleBits = 0x7F;

class SteadyWallClock : public WallClock {
 public:
  std::chrono::nanoseconds now() override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
  void sleep_for(std::chrono::nanoseconds time) override { std::this_thread::sleep_for(time); }
};

}  // namespace

SimulatedBus::SimulatedBus(Pacing pacing, uint64_t access_ns, std::unique_ptr<WallClock> wall)
    : pacing_(pacing), access_ns_(access_ns), wall_(std::move(wall)) {
  if (!wall_) wall_ = std::make_unique<SteadyWallClock>();
  wall_anchor_ = wall_->now();
  last_idle_ = wall_anchor_;
}

void SimulatedBus::set_slot(int slot, uint16_t base) {
  slots_[slot] = base;
  ports_[slot].base = base;
  ports_[slot].data = 0xFF;
  ports_[slot].device.reset();
}

uint16_t SimulatedBus::printer_slot(int slot) {
  return slots_[slot];
}

int SimulatedBus::port_slot(uint16_t address) const {
  for (int slot = 0; slot < 4; ++slot) {
    uint16_t base = slots_[slot];
    if (base == 0x0000 || base == 0xFFFF) continue;
    if (address >= base && address - base < 3) return slot;
  }
  return -1;
}

void SimulatedBus::step() {
  now_ns_ += access_ns_;
  ++accesses_;
  if (pacing_ == Pacing::Paced && accesses_ % kPaceEvery == 0) pace();
}

void SimulatedBus::pace() {
  using namespace std::chrono;
  for (;;) {
    auto wall = wall_->now();
    auto virtual_time = nanoseconds(now_ns_ - virtual_anchor_ns_);
    auto wall_time = wall - wall_anchor_;
    if (wall - last_idle_ >= kIdleEvery) {
      last_idle_ = wall;
      if (idle_hook_) idle_hook_();
      terminal::check_pending_signal();
    }
    if (virtual_time + kMaxLag < wall_time) {
      wall_anchor_ = wall;
      virtual_anchor_ns_ = now_ns_;
      return;
    }
    if (virtual_time <= wall_time + kMaxLead) return;
    auto lead = virtual_time - wall_time;
    wall_->sleep_for(lead < kIdleEvery ? lead : nanoseconds(kIdleEvery));
  }
}

void SimulatedBus::out(uint16_t port, uint8_t value) {
  step();
  if (port == kTimerControl) {
    timer_.write_control(value, now_ns_);
    return;
  }
  if (port == kTimerChannel0) {
    timer_.write_channel0(value, now_ns_);
    return;
  }
  int slot = port_slot(port);
  if (slot < 0) {
    ++stray_accesses_;
    return;
  }
  Port& p = ports_[slot];
  if (port != p.base) return;  // status is read-only; control lines are not wired
  p.data = value;
  if (p.device) p.device->pc_line((value & 1) != 0, now_ns_);
}

uint8_t SimulatedBus::in(uint16_t port) {
  step();
  if (port == kTimerChannel0) return timer_.read_channel0(now_ns_);
  if (port == kTimerControl) return 0xFF;
  int slot = port_slot(port);
  if (slot < 0) {
    ++stray_accesses_;
    return 0xFF;
  }
  Port& p = ports_[slot];
  if (port == p.base) return p.data;
  if (port == p.base + 1) {
    bool line = p.device ? p.device->line(now_ns_) : true;
    return static_cast<uint8_t>(kStatusIdleBits | (line ? 0x00 : 0x80));
  }
  return 0xE0;  // control register: nothing of it is modelled
}

}  // namespace brimo::ports
