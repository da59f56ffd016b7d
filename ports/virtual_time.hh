#pragma once
// The simulated PC's time, in one place: every access to a simulated port
// lets a little virtual time pass, and the devices on the ports and the link
// clock follow it. Paced, virtual time is held to the wall clock (it sleeps
// while it is ahead, so busy-waits do not hold a core); unpaced, it runs as
// fast as the host allows, which is what tests and brimoc use.
#include <chrono>
#include <cstdint>
#include <memory>

namespace brimo::ports {

enum class Pacing { Unpaced, Paced };

// The wall clock that pacing follows; a test puts a fake one in its place.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual std::chrono::nanoseconds now() = 0;
  virtual void sleep_for(std::chrono::nanoseconds time) = 0;
};

class VirtualTime {
 public:
  static constexpr uint64_t kDefaultAccessNs = 1000;
  // Pacing looks at the wall clock once per this many accesses (about 64 us
  // of virtual time).
  static constexpr uint64_t kPaceEvery = 64;

  explicit VirtualTime(Pacing pacing = Pacing::Unpaced, uint64_t access_ns = kDefaultAccessNs,
                       std::unique_ptr<WallClock> wall = nullptr);

  uint64_t now_ns() const { return now_ns_; }
  // One port access: `access_ns` pass. Paced, the wall clock is looked at
  // every few accesses (pace).
  void step() {
    now_ns_ += access_ns_;
    ++accesses_;
    if (pacing_ == Pacing::Paced && accesses_ % kPaceEvery == 0) pace();
  }
  // `count` accesses at once: the time that many steps let pass.
  void pass(uint64_t count) {
    now_ns_ += count * access_ns_;
    accesses_ += count;
    if (pacing_ == Pacing::Paced) pace();
  }
  // Lets virtual time pass without an access.
  void advance(uint64_t ns) { now_ns_ += ns; }
  uint64_t accesses() const { return accesses_; }
  uint64_t access_ns() const { return access_ns_; }
  Pacing pacing() const { return pacing_; }

  // Paced only: once virtual time is more than kMaxLead ahead of the wall
  // clock, sleeps until the wall clock has caught up (so a wait that time
  // skips through costs one sleep, not one every millisecond); forgets a lag
  // (the program was busy elsewhere, the ports unused) that has grown too
  // long to make up.
  void pace();
  static constexpr std::chrono::nanoseconds kMaxLead = std::chrono::milliseconds(50);
  // Paced only: sleeps until the wall clock has caught up with virtual time
  // when it is more than a millisecond behind, as at the end of a transfer,
  // after which the PC and the module go on in the wall clock's time.
  void settle();
  // Whether the owner's periodic work (the screen, signals) is due: every
  // few milliseconds of wall time, as pacing has last seen it; never unpaced.
  bool idle_due();
  // Paced only: moves virtual time up to the wall clock, as when the PC
  // has been doing other things than using the ports (waiting for a key)
  // while the devices at the far end carried on. A lag longer than
  // kMaxCatchUp (the PC was suspended) is made up only that far. Virtual
  // time goes no further than `limit_ns`, the moment something may happen
  // at the far end that the PC has to see.
  void catch_up(uint64_t limit_ns = ~uint64_t{0});
  static constexpr std::chrono::nanoseconds kMaxCatchUp = std::chrono::seconds(10);
  // Paced only: how long the wall clock takes to reach virtual time
  // `virtual_ns` (zero when it is there already).
  std::chrono::nanoseconds wall_until(uint64_t virtual_ns);

 private:
  Pacing pacing_;
  uint64_t access_ns_;
  uint64_t now_ns_ = 0;
  uint64_t accesses_ = 0;
  std::unique_ptr<WallClock> wall_;
  std::chrono::nanoseconds wall_anchor_{};
  uint64_t virtual_anchor_ns_ = 0;
  std::chrono::nanoseconds last_wall_{};
  std::chrono::nanoseconds last_idle_{};
};

}  // namespace brimo::ports
