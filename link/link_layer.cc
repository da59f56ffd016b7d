// The link on the printer port: bits produced and sampled by busy-waiting on
// interval-timer channel 0.
#include "link/link_layer.hh"

#include <limits>

#include "link/link_timing.hh"

namespace brimo {

using namespace link_timing;

namespace {
// Far more equal readings than a counting timer ever gives (it changes every
// 0.42 us; a reading takes longer than 25 ns even on the fastest bus).
constexpr uint32_t kStuckReadings = 10'000;
}  // namespace

Link::Link(platform::Bus& bus) : bus_(bus) {}

void Link::start_link_timer() {
  bus_.out(kTimerControl, 0x36);  // channel 0, low then high byte, mode 3, binary
  bus_.out(kTimerChannel0, 0x00);
  bus_.out(kTimerChannel0, 0x00);  // reload 65536
  have_reading_ = false;
  // Wait until the counter has reloaded once, so it runs from a known phase.
  while (read_link_timer() >= 0x8000) {
  }
  while (read_link_timer() < 0x8000) {
  }
}

uint16_t Link::read_link_timer() {
  bus_.out(kTimerControl, 0x00);  // latch channel 0
  uint8_t low = bus_.in(kTimerChannel0);
  uint8_t high = bus_.in(kTimerChannel0);
  uint16_t raw = static_cast<uint16_t>(low | (high << 8));
  // A timer that does not count (a bus without one) would hold every wait and
  // time-out for ever: after many equal readings, time is let pass by one
  // tick per reading, so every operation still ends.
  if (have_reading_ && raw == last_raw_) {
    if (same_readings_ < kStuckReadings) {
      ++same_readings_;
    } else {
      ++stuck_offset_;
    }
  } else {
    same_readings_ = 0;
  }
  last_raw_ = raw;
  uint16_t reading = static_cast<uint16_t>(raw - stuck_offset_);
  if (have_reading_) elapsed_ticks_ += static_cast<uint16_t>(last_reading_ - reading);
  last_reading_ = reading;
  have_reading_ = true;
  return reading;
}

// The reference sits one tick before the reading (the counter counts down), so
// that the time passed starts at one tick and never reads as a wrapped-round
// time-out.
uint16_t Link::reference_now() {
  return static_cast<uint16_t>(read_link_timer() + 1);
}

void Link::wait_ticks(uint16_t& reference, uint16_t ticks) {
  while (static_cast<uint16_t>(reference - read_link_timer()) < ticks) {
  }
  reference = static_cast<uint16_t>(reference - ticks);
}

bool Link::timed_out(uint16_t reference) {
  return static_cast<uint16_t>(read_link_timer() - reference) < kTimeoutTicks;
}

bool Link::line_is_low(LinkPort port) {
  return (bus_.in(static_cast<uint16_t>(port + 1)) & kBusyBit) != 0;
}

void Link::send_byte(LinkPort port, uint8_t byte) {
  // Start bit, data bits 0 to 7, stop bit.
  uint16_t levels = static_cast<uint16_t>((byte << 1) | 0x200);
  uint16_t reference = reference_now();
  for (int bit = 0; bit < 10; ++bit) {
    wait_ticks(reference, kBitTicks);
    bus_.out(port, static_cast<uint8_t>(kLineLow | ((levels >> bit) & 1)));
  }
}

std::optional<uint8_t> Link::receive_byte(LinkPort port) {
  uint16_t reference = reference_now();
  // The line must be at 1 (idle or a stop bit) before a falling edge counts.
  for (;;) {
    if (timed_out(reference)) return std::nullopt;
    if (!line_is_low(port)) break;
  }
  for (;;) {
    if (timed_out(reference)) return std::nullopt;
    if (line_is_low(port)) break;
  }
  reference = reference_now();
  uint8_t byte = 0;
  for (int bit = 0; bit < 8; ++bit) {
    wait_ticks(reference, bit == 0 ? kFirstSampleTicks : kBitTicks);
    if (!line_is_low(port)) byte = static_cast<uint8_t>(byte | (1 << bit));
  }
  return byte;
}

RecordResult Link::receive_record(LinkPort port, RecordMode mode,
                                  const std::function<void()>* marker) {
  return receive_record_until(port, mode, marker, std::numeric_limits<uint64_t>::max());
}

RecordResult Link::receive_record_until(LinkPort port, RecordMode mode,
                                        const std::function<void()>* marker, uint64_t limit) {
  // The longest a byte can take: the time-out, then the whole character.
  constexpr uint64_t kLongestByte = kTimeoutTicks + 10 * kBitTicks;
  auto next_byte = [&]() -> std::optional<uint8_t> {
    if (limit != std::numeric_limits<uint64_t>::max() &&
        (elapsed_ticks_ >= limit || limit - elapsed_ticks_ < kLongestByte)) {
      return std::nullopt;
    }
    return receive_byte(port);
  };
  const RecordResult failed{};
  for (;;) {
    // Sync run: 17 consecutive sync bytes within the first 127 bytes.
    int budget = kSyncBudget;
    int run = kSyncRun;
    while (run > 0) {
      auto byte = next_byte();
      if (!byte) return failed;
      if (--budget == 0) return failed;
      run = *byte == kSyncByte ? run - 1 : kSyncRun;
    }
    // Marker, after at most 127 further sync bytes.
    uint8_t found = 0;
    for (int left = kMarkerBudget; found == 0; --left) {
      auto byte = next_byte();
      if (!byte) return failed;
      if (*byte == kSyncByte) {
        if (left == 1) return failed;
        continue;
      }
      if (*byte != kRecordMarker && *byte != kHandshakeMarker) return failed;
      found = *byte;
    }
    if (found == kHandshakeMarker) {
      bus_.out(port, kLineHigh);
      auto reply = next_byte();
      if (!reply) return failed;
      return RecordResult{RecordResult::Kind::HandshakeReply, *reply};
    }
    if (marker != nullptr && *marker) (*marker)();
    for (uint8_t& slot : record.bytes) {
      auto byte = next_byte();
      if (!byte) return failed;
      slot = *byte;
    }
    if (mode == RecordMode::Record) return RecordResult{RecordResult::Kind::Record, 0};
    // In the handshake a record is read in full and skipped.
  }
}

std::optional<FoundModule> Link::find_link_port() {
  std::array<uint8_t, 4> activity{};
  std::array<uint16_t, 4> bases{};
  for (int slot = 0; slot < 4; ++slot) bases[slot] = bus_.printer_slot(slot);
  // The scan limit counts from here, the timer set-up included.
  const uint64_t scan_start = elapsed_ticks_;
  start_link_timer();
  for (int windows = kScanWindows; windows > 0; --windows) {
    uint16_t reference = reference_now();
    do {
      for (int slot = 0; slot < 4; ++slot) {
        uint16_t base = bases[slot];
        if (base == 0x0000 || base == 0xFFFF) continue;
        bus_.out(base, kLineLow);
        uint8_t level = bus_.in(static_cast<uint16_t>(base + 1)) & kBusyBit;
        uint8_t& counter = activity[slot];
        if (level == (counter & kBusyBit)) continue;
        counter = static_cast<uint8_t>(level | ((counter + 1) & 0x7F));
        if ((counter & 0x7F) < kChangesToFind) continue;
        // The handshake must also end within the scan limit, or a module that
        // sends records and never the handshake marker would hold the PC
        // here with interrupts off.
        RecordResult result = receive_record_until(base, RecordMode::Handshake, nullptr,
                                                   scan_start + kScanLimitTicks);
        if (!result.ok()) return std::nullopt;
        return FoundModule{base, result.reply};
      }
    } while (!timed_out(reference));
  }
  return std::nullopt;
}

}  // namespace brimo
