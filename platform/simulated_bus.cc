#include "platform/simulated_bus.hh"

#include <thread>

#include "platform/signals.hh"

namespace brimo::platform {

namespace {

constexpr uint16_t kTimerChannel0 = 0x40;
constexpr uint16_t kTimerControl = 0x43;
constexpr uint64_t kTimerClockHz = 1'193'182;
constexpr uint64_t kNsPerSecond = 1'000'000'000;
// Pacing looks at the wall clock once per this many accesses (about 64 us of
// virtual time), sleeps when virtual time is this far ahead, and forgets a lag
// (the program was busy elsewhere, the bus unused) longer than kMaxLag.
constexpr uint64_t kPaceEvery = 64;
constexpr auto kMaxLead = std::chrono::milliseconds(1);
constexpr auto kMaxLag = std::chrono::milliseconds(50);
constexpr auto kIdleEvery = std::chrono::milliseconds(5);
// Status register bits 0 to 6 of a port with nothing driving them.
constexpr uint8_t kStatusIdleBits = 0x7F;

}  // namespace

SimulatedBus::SimulatedBus(Pacing pacing, uint64_t access_ns)
    : pacing_(pacing), access_ns_(access_ns) {
  wall_anchor_ = std::chrono::steady_clock::now();
  last_idle_ = wall_anchor_;
}

void SimulatedBus::set_slot(int slot, uint16_t base) {
  slots_[slot] = base;
  ports_[slot].base = base;
  ports_[slot].data = 0xFF;
  ports_[slot].device.reset();
}

uint16_t SimulatedBus::printer_slot(int slot) { return slots_[slot]; }

int SimulatedBus::port_slot(uint16_t address) const {
  for (int slot = 0; slot < 4; ++slot) {
    uint16_t base = slots_[slot];
    if (base == 0x0000 || base == 0xFFFF) continue;
    if (address >= base && address - base < 3) return slot;
  }
  return -1;
}

uint16_t SimulatedBus::counter() const {
  // Square-wave mode: the counter drops by 2 at every input clock and
  // reloads when it reaches 0.
  uint64_t elapsed = now_ns_ - timer_.loaded_ns;
  uint64_t clocks = elapsed / kNsPerSecond * kTimerClockHz +
                    elapsed % kNsPerSecond * kTimerClockHz / kNsPerSecond;
  uint64_t dropped = (2 * clocks) % timer_.reload;
  return static_cast<uint16_t>(timer_.reload - dropped);
}

void SimulatedBus::step() {
  now_ns_ += access_ns_;
  ++accesses_;
  if (pacing_ == Pacing::Paced && accesses_ % kPaceEvery == 0) pace();
}

void SimulatedBus::pace() {
  using namespace std::chrono;
  for (;;) {
    auto wall = steady_clock::now();
    auto virtual_time = nanoseconds(now_ns_ - virtual_anchor_ns_);
    auto wall_time = duration_cast<nanoseconds>(wall - wall_anchor_);
    if (wall - last_idle_ >= kIdleEvery) {
      last_idle_ = wall;
      if (idle_hook_) idle_hook_();
      check_pending_signal();
    }
    if (virtual_time + kMaxLag < wall_time) {
      wall_anchor_ = wall;
      virtual_anchor_ns_ = now_ns_;
      return;
    }
    if (virtual_time <= wall_time + kMaxLead) return;
    auto lead = virtual_time - wall_time;
    std::this_thread::sleep_for(lead < kIdleEvery ? lead : nanoseconds(kIdleEvery));
  }
}

void SimulatedBus::out(uint16_t port, uint8_t value) {
  step();
  if (port == kTimerControl) {
    if ((value & 0xC0) != 0) return;  // only channel 0 is modelled
    if ((value & 0x30) == 0) {
      if (!timer_.latched) {
        timer_.latched = true;
        timer_.latch = counter();
        timer_.read_high = false;
      }
    } else {
      timer_.expect_high = false;
      timer_.latched = false;
      timer_.read_high = false;
    }
    return;
  }
  if (port == kTimerChannel0) {
    if (!timer_.expect_high) {
      timer_.pending_reload = value;
      timer_.expect_high = true;
    } else {
      timer_.pending_reload = static_cast<uint16_t>(timer_.pending_reload | (value << 8));
      timer_.expect_high = false;
      uint32_t reload = timer_.pending_reload == 0 ? 65536 : timer_.pending_reload;
      timer_.reload = reload < 2 ? 2 : reload & ~1u;
      timer_.loaded_ns = now_ns_;
    }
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
  if (port == kTimerChannel0) {
    uint16_t value = timer_.latched ? timer_.latch : counter();
    uint8_t byte = static_cast<uint8_t>(timer_.read_high ? value >> 8 : value);
    if (timer_.read_high && timer_.latched) timer_.latched = false;
    timer_.read_high = !timer_.read_high;
    return byte;
  }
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

}  // namespace brimo::platform
