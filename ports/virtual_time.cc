#include "ports/virtual_time.hh"

#include <algorithm>
#include <thread>

namespace brimo::ports {

namespace {

// Pacing forgets a lag longer than this, and settling leaves a lead this
// short.
constexpr auto kMaxLag = std::chrono::milliseconds(50);
constexpr auto kSettled = std::chrono::milliseconds(1);
constexpr auto kIdleEvery = std::chrono::milliseconds(5);

class SteadyWallClock : public WallClock {
 public:
  std::chrono::nanoseconds now() override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
  void sleep_for(std::chrono::nanoseconds time) override { std::this_thread::sleep_for(time); }
};

}  // namespace

VirtualTime::VirtualTime(Pacing pacing, uint64_t access_ns, std::unique_ptr<WallClock> wall)
    : pacing_(pacing), access_ns_(access_ns), wall_(std::move(wall)) {
  if (!wall_) wall_ = std::make_unique<SteadyWallClock>();
  wall_anchor_ = wall_->now();
  last_wall_ = wall_anchor_;
  last_idle_ = wall_anchor_;
}

void VirtualTime::pace() {
  using namespace std::chrono;
  if (pacing_ != Pacing::Paced) return;
  const nanoseconds wall = wall_->now();
  last_wall_ = wall;
  const nanoseconds virtual_time(now_ns_ - virtual_anchor_ns_);
  const nanoseconds wall_time = wall - wall_anchor_;
  if (virtual_time + kMaxLag < wall_time) {
    wall_anchor_ = wall;
    virtual_anchor_ns_ = now_ns_;
    return;
  }
  if (virtual_time <= wall_time + kMaxLead) return;
  wall_->sleep_for(virtual_time - wall_time);
  last_wall_ = wall_->now();
}

void VirtualTime::settle() {
  using namespace std::chrono;
  if (pacing_ != Pacing::Paced) return;
  const nanoseconds wall = wall_->now();
  last_wall_ = wall;
  const nanoseconds lead = nanoseconds(now_ns_ - virtual_anchor_ns_) - (wall - wall_anchor_);
  if (lead <= kSettled) return;
  wall_->sleep_for(lead);
  last_wall_ = wall_->now();
}

void VirtualTime::catch_up(uint64_t limit_ns) {
  using namespace std::chrono;
  if (pacing_ != Pacing::Paced || now_ns_ >= limit_ns) return;
  const nanoseconds wall = wall_->now();
  last_wall_ = wall;
  const nanoseconds virtual_time(now_ns_ - virtual_anchor_ns_);
  const nanoseconds behind = (wall - wall_anchor_) - virtual_time;
  if (behind <= nanoseconds(0)) return;
  const bool too_long = behind > kMaxCatchUp;
  const uint64_t made_up =
      std::min(uint64_t((too_long ? kMaxCatchUp : behind).count()), limit_ns - now_ns_);
  now_ns_ += made_up;
  if (too_long) {
    wall_anchor_ = wall;
    virtual_anchor_ns_ = now_ns_;
  }
}

std::chrono::nanoseconds VirtualTime::wall_until(uint64_t virtual_ns) {
  using namespace std::chrono;
  if (pacing_ != Pacing::Paced || virtual_ns <= now_ns_) return nanoseconds(0);
  const nanoseconds wall_time = wall_->now() - wall_anchor_;
  const nanoseconds target(virtual_ns - virtual_anchor_ns_);
  return target > wall_time ? target - wall_time : nanoseconds(0);
}

bool VirtualTime::idle_due() {
  if (pacing_ != Pacing::Paced || last_wall_ - last_idle_ < kIdleEvery) return false;
  last_idle_ = last_wall_;
  return true;
}

}  // namespace brimo::ports
