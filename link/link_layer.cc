// The link on a printer port's wire: bits produced and sampled by
// busy-waiting on the link clock.
#include "link/link_layer.hh"

#include <limits>

#include "platform/wire_protocol.hh"

namespace brimo {

using namespace wire;

Link::Link(platform::PrinterPorts& ports) : ports_(ports) {}

platform::Wire* Link::wire_of(LinkPort port) {
  if (platform::empty_slot(port)) return nullptr;
  for (int slot = 0; slot < 4; ++slot) {
    if (ports_.base(slot) != port) continue;
    platform::Wire* wire = ports_.wire(slot);
    if (wire != nullptr) timing_ = wire;
    return wire;
  }
  return nullptr;
}

platform::Wire* Link::timing_wire() {
  for (int slot = 0; slot < 4 && timing_ == nullptr; ++slot) {
    if (!platform::empty_slot(ports_.base(slot))) timing_ = ports_.wire(slot);
  }
  return timing_;
}

void Link::start_link_timer() {
  platform::Wire* wire = timing_wire();
  if (wire == nullptr) return;
  // As the PC's interval timer reloads when it is programmed: the count
  // reads 0 (a full 65536) now.
  origin_ = wire->clock();
  have_reading_ = false;
  while (read_link_timer() >= 0x8000) wire->idle();
  while (read_link_timer() < 0x8000) wire->idle();
}

uint16_t Link::read_link_timer() {
  platform::Wire* wire = timing_wire();
  if (wire == nullptr) return 0;
  uint16_t reading = static_cast<uint16_t>(wire->clock() - origin_);
  if (have_reading_) elapsed_ticks_ += static_cast<uint16_t>(last_reading_ - reading);
  last_reading_ = reading;
  have_reading_ = true;
  return reading;
}

// The reference sits one tick before the reading (the count goes down), so
// that the time passed starts at one tick and never reads as a wrapped-round
// time-out.
uint16_t Link::reference_now() {
  return static_cast<uint16_t>(read_link_timer() + 1);
}

platform::PollTarget Link::poll_target(uint16_t reference, uint16_t ticks, bool line) const {
  // The wire's clock reads the link's count plus the origin.
  return {static_cast<uint16_t>(reference + origin_), ticks, line};
}

void Link::wait_ticks(uint16_t& reference, uint16_t ticks) {
  platform::Wire* wire = timing_wire();
  if (wire != nullptr) wire->poll_ahead(poll_target(reference, ticks, false));
  while (static_cast<uint16_t>(reference - read_link_timer()) < ticks) {
  }
  reference = static_cast<uint16_t>(reference - ticks);
}

bool Link::timed_out(uint16_t reference) {
  return static_cast<uint16_t>(read_link_timer() - reference) < kTimeoutTicks;
}

void Link::send_byte(LinkPort port, uint8_t byte) {
  platform::Wire* wire = wire_of(port);
  if (wire == nullptr) return;
  // Between characters the line is idle: a pause before the reference only
  // delays the character.
  wire->idle();
  // Start bit, data bits 0 to 7, stop bit.
  uint16_t levels = static_cast<uint16_t>((byte << 1) | 0x200);
  uint16_t reference = reference_now();
  for (int bit = 0; bit < 10; ++bit) {
    wait_ticks(reference, kBitTicks);
    wire->set_line(((levels >> bit) & 1) != 0);
  }
}

void Link::wait_for_activity(LinkPort port) {
  if (platform::Wire* wire = wire_of(port)) wire->wait_for_activity();
}

std::optional<uint8_t> Link::receive_byte(LinkPort port) {
  platform::Wire* wire = wire_of(port);
  if (wire == nullptr) return std::nullopt;
  return receive_on(*wire, false);
}

std::optional<uint8_t> Link::receive_on(platform::Wire& wire, bool idle) {
  uint16_t reference = reference_now();
  // Each poll reads the clock, then the line, until the time-out: more than
  // kTimeoutTicks have passed.
  const platform::PollTarget edge_wait = poll_target(reference, kTimeoutTicks + 1, true);
  // The line must be at 1 (idle or a stop bit) before a falling edge counts.
  for (;;) {
    if (timed_out(reference)) return std::nullopt;
    if (wire.line()) break;
    if (idle) wire.idle();
    wire.poll_ahead(edge_wait);
  }
  for (;;) {
    if (timed_out(reference)) return std::nullopt;
    if (!wire.line()) break;
    if (idle) wire.idle();
    wire.poll_ahead(edge_wait);
  }
  reference = reference_now();
  uint8_t byte = 0;
  for (int bit = 0; bit < 8; ++bit) {
    wait_ticks(reference, bit == 0 ? kFirstSampleTicks : kBitTicks);
    if (wire.line()) byte = static_cast<uint8_t>(byte | (1 << bit));
  }
  return byte;
}

RecordResult Link::receive_record(LinkPort port, RecordMode mode,
                                  const std::function<void()>* marker) {
  platform::Wire* wire = wire_of(port);
  if (wire == nullptr) return RecordResult{};
  return receive_record_until(*wire, mode, marker, std::numeric_limits<uint64_t>::max());
}

RecordResult Link::receive_record_until(platform::Wire& wire, RecordMode mode,
                                        const std::function<void()>* marker, uint64_t limit) {
  // The longest a byte can take: the time-out, then the whole character.
  constexpr uint64_t kLongestByte = kTimeoutTicks + 10 * kBitTicks;
  auto next_byte = [&](bool idle = false) -> std::optional<uint8_t> {
    if (limit != std::numeric_limits<uint64_t>::max() &&
        (elapsed_ticks_ >= limit || limit - elapsed_ticks_ < kLongestByte)) {
      return std::nullopt;
    }
    return receive_on(wire, idle);
  };
  const RecordResult failed{};
  for (;;) {
    // Sync run: 17 consecutive sync bytes within the first 127 bytes. Only
    // the wait for its first byte may pause: a burst's first sync byte seen
    // late costs one sync byte of the run, which the burst has to spare.
    int budget = kSyncBudget;
    int run = kSyncRun;
    while (run > 0) {
      auto byte = next_byte(budget == kSyncBudget);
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
      wire.set_line(true);
      auto reply = next_byte();
      if (!reply) return failed;
      return RecordResult{RecordResult::Kind::HandshakeReply, *reply, {}};
    }
    if (marker != nullptr && *marker) (*marker)();
    RecordResult result;
    for (uint8_t& slot : result.record.bytes) {
      auto byte = next_byte();
      if (!byte) return result;
      slot = *byte;
    }
    result.kind = RecordResult::Kind::Record;
    if (mode == RecordMode::Record) return result;
    // In the handshake a record is read in full and skipped.
  }
}

std::optional<FoundModule> Link::find_link_port() {
  // Slot 0 to 3, printer ports 1 to 4; empty slots are never touched.
  std::array<platform::Wire*, 4> wires{};
  std::array<LinkPort, 4> bases{};
  platform::Wire* first = nullptr;
  for (int slot = 0; slot < 4; ++slot) {
    bases[slot] = ports_.base(slot);
    if (platform::empty_slot(bases[slot])) continue;
    wires[slot] = ports_.wire(slot);
    if (first == nullptr) first = wires[slot];
  }
  if (first == nullptr) return std::nullopt;  // no port to scan, nor a clock to time it
  timing_ = first;
  // Activity: the level last seen on each port (at 1 to begin with) and how
  // many times it has changed since the scan began.
  std::array<bool, 4> low{};
  std::array<int, 4> changes{};
  // The scan limit counts from here, the count's restart included.
  const uint64_t scan_start = elapsed_ticks_;
  start_link_timer();
  for (int windows = kScanWindows; windows > 0; --windows) {
    uint16_t reference = reference_now();
    do {
      for (int slot = 0; slot < 4; ++slot) {
        platform::Wire* wire = wires[slot];
        if (wire == nullptr) continue;
        wire->set_line(false);
        const bool now_low = !wire->line();
        if (now_low == low[slot]) continue;
        low[slot] = now_low;
        if (++changes[slot] < kChangesToFind) continue;
        timing_ = wire;
        // The handshake must also end within the scan limit, or a module that
        // sends records and never the handshake marker would hold the PC
        // here for as long as it likes.
        RecordResult result = receive_record_until(*wire, RecordMode::Handshake, nullptr,
                                                   scan_start + kScanLimitTicks);
        if (!result.ok()) return std::nullopt;
        return FoundModule{bases[slot], result.reply};
      }
      first->idle();
    } while (!timed_out(reference));
  }
  return std::nullopt;
}

}  // namespace brimo
