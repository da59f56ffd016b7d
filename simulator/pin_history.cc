#include "simulator/pin_history.hh"

#include <algorithm>

namespace brimo::sim {

void PinHistory::open_slot(uint64_t slot) {
  const uint64_t from = slot * Slots::kSlotNs;
  const uint64_t until = from + Slots::kSlotNs;
  for (int pin = 0; pin < kPins; ++pin) {
    uint8_t s = Slots::kKnown;
    if ((levels_ >> pin) & 1) s |= Slots::kLevel;
    if ((directions_ >> pin) & 1) s |= Slots::kOutput;
    if (wave_from_[size_t(pin)] < until && wave_until_[size_t(pin)] > from) s |= Slots::kWave;
    slots_.slots[size_t(pin)][slot % Slots::kSlots] = s;
  }
}

void PinHistory::move_to(uint64_t ns) {
  if (ns <= now_ns_) return;
  const uint64_t to = slot_of(ns);
  // Only the last kSlots slots are kept: a longer gap opens those alone.
  uint64_t slot =
      std::max(slots_.newest + 1, to >= uint64_t(Slots::kSlots) ? to - Slots::kSlots + 1 : 0);
  for (; slot <= to; ++slot) {
    // The outside levels may have moved on at the slot's start.
    const uint64_t start = slot * Slots::kSlotNs;
    open_slot(slot);
    slots_.newest = slot;
    now_ns_ = std::max(now_ns_, start);
    sample(now_ns_);
  }
  now_ns_ = ns;
}

void PinHistory::sample(uint64_t ns) {
  const uint8_t inputs = surroundings_.input_levels(ns);
  const uint8_t levels = uint8_t((latch_ & directions_) | (inputs & ~directions_));
  const uint64_t slot = slot_of(ns) <= slots_.newest ? slot_of(ns) : slots_.newest;
  for (int pin = 0; pin < kPins; ++pin) {
    uint8_t& s = slots_.slots[size_t(pin)][slot % Slots::kSlots];
    const uint8_t mask = uint8_t(1 << pin);
    if ((levels ^ levels_) & mask && Slots::edges(s) < 3) s = uint8_t(s + Slots::kEdgeUnit);
    s = uint8_t((s & ~(Slots::kLevel | Slots::kOutput)) | (levels & mask ? Slots::kLevel : 0) |
                (directions_ & mask ? Slots::kOutput : 0));
  }
  levels_ = levels;
}

void PinHistory::apply(const Pending& change) {
  latch_ = change.latch;
  directions_ = change.directions;
  sample(now_ns_);
}

void PinHistory::advance(uint64_t now_ns) {
  if (!started_) {
    started_ = true;
    now_ns_ = now_ns;
    slots_.newest = slot_of(now_ns);
    levels_ = surroundings_.input_levels(now_ns);
    open_slot(slots_.newest);
    return;
  }
  // The changes due by then, and the outside's scheduled ones, each at its
  // moment.
  while (now_ns_ < now_ns) {
    uint64_t next = now_ns;
    if (pending_count_ > 0) next = std::min(next, std::max(now_ns_, pending_[0].at_ns));
    if (std::optional<uint64_t> change = surroundings_.next_scheduled_change(now_ns_))
      next = std::min(next, *change);
    move_to(next);
    while (pending_count_ > 0 && pending_[0].at_ns <= now_ns_) {
      apply(pending_[0]);
      std::copy(pending_.begin() + 1, pending_.begin() + pending_count_, pending_.begin());
      --pending_count_;
    }
    sample(now_ns_);
    if (next == now_ns) break;
  }
}

void PinHistory::pins_driven(uint64_t at_ns, uint8_t latch, uint8_t directions) {
  if (!started_) advance(at_ns);
  if (at_ns <= now_ns_) {
    apply({at_ns, latch, directions});
    return;
  }
  // Keep the order; with no room the oldest takes effect at once.
  if (pending_count_ == kPending) {
    apply(pending_[0]);
    std::copy(pending_.begin() + 1, pending_.end(), pending_.begin());
    --pending_count_;
  }
  pending_[size_t(pending_count_++)] = {at_ns, latch, directions};
}

void PinHistory::mark_busy(int pin, uint64_t from_ns, uint64_t until_ns) {
  const size_t p = size_t(pin & 7);
  wave_from_[p] = from_ns;
  wave_until_[p] = std::max(until_ns, from_ns + 1);
  if (started_ && wave_from_[p] < (slots_.newest + 1) * Slots::kSlotNs &&
      wave_until_[p] > slots_.newest * Slots::kSlotNs)
    slots_.slots[p][slots_.newest % Slots::kSlots] |= Slots::kWave;
}

void PinHistory::pin_wave(const Waveform& wave) {
  mark_busy(wave.pin, wave.start_ns, wave.end_ns());
}

void PinHistory::pot_measured(uint64_t at_ns, int pin, uint16_t) {
  mark_busy(pin, at_ns, at_ns + 1);
}

void PinHistory::statement_began(uint64_t at_ns, uint16_t, image::Instruction) {
  advance(at_ns);
}

}  // namespace brimo::sim
