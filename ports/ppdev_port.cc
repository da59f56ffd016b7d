/*
 * Presents each parallel port that opened as a two-wire line over ppdev ioctls, with all four
 * wires timed on one monotonic clock. The wires hold no state of their own beyond their index and
 * a pointer to the owner, which keeps the system access, the last clock reading and the idle hook.
 * Reading a wire's clock stores the time, and idling compares that stored time, so a waiting loop
 * has to read the clock between idle calls for the hook to come due. Beginning and ending a
 * transfer brackets the real-time phase, which the destructor also ends if it is still active.
 */
#include "ports/ppdev_port.hh"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace brimo::ports {

namespace {

// The owner's periodic work (the screen, signals) is due this often while the
// link waits.
constexpr uint64_t kIdleEveryNs = 5'000'000;

class SystemPpdev : public PpdevAccess {
 public:
  ~SystemPpdev() override {
    for (int i = 0; i < 4; ++i) close_port(i);
    leave_realtime();
  }

  bool open_port(int index) override {
    // An index that is already open is refused, so its descriptor is not overwritten and lost.
    if (index < 0 || index > 3 || fds_[index] >= 0) return false;
    // Only these four device paths are ever opened.
    char path[] = "/dev/parport0";
    path[sizeof path - 2] = static_cast<char>('0' + index);
    int fd = ::open(path, O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    // A failure at any of the steps below closes the descriptor and leaves the slot at -1.
    // Exclusive mode has to be requested before the claim to apply to it.
    struct stat info {};
    // Exclusive use: a claim shared with another driver could wait for as
    // long as that driver holds the port.
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || ioctl(fd, PPEXCL) != 0 ||
        ioctl(fd, PPCLAIM) != 0) {
      ::close(fd);
      return false;
    }
    fds_[index] = fd;
    return true;
  }

  void close_port(int index) override {
    if (index < 0 || index > 3 || fds_[index] < 0) return;
    ioctl(fds_[index], PPRELEASE);
    ::close(fds_[index]);
    // With -1 stored, a second close does nothing and the slot can be opened again.
    fds_[index] = -1;
  }

  void write_data(int index, uint8_t value) override {
    unsigned char byte = value;
    if (fds_[index] >= 0) ioctl(fds_[index], PPWDATA, &byte);
  }

  uint8_t read_status(int index) override {
    unsigned char byte = 0x7F;  // a failed read is an idle line
    if (fds_[index] >= 0) ioctl(fds_[index], PPRSTATUS, &byte);
    return byte;
  }

  uint64_t monotonic_ns() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
  }

  bool enter_realtime() override {
    if (active_) return realtime_;
    active_ = true;
    saved_policy_ = sched_getscheduler(0);
    sched_getparam(0, &saved_param_);
    sched_param param{};
    // Ten above the lowest real-time priority is enough to run ahead of ordinary processes.
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
    realtime_ = sched_setscheduler(0, SCHED_FIFO, &param) == 0;
    // Only the pages already in use: locking future ones could make later
    // allocations fail under a small memory-lock limit.
    locked_ = mlockall(MCL_CURRENT) == 0;
    return realtime_;
  }

  // Scheduling and the memory lock are undone separately, because either may have been granted
  // without the other.
  void leave_realtime() override {
    if (!active_) return;
    active_ = false;
    if (realtime_ && saved_policy_ >= 0) sched_setscheduler(0, saved_policy_, &saved_param_);
    if (locked_) munlockall();
    realtime_ = false;
    locked_ = false;
  }

 private:
  std::array<int, 4> fds_{-1, -1, -1, -1};
  bool active_ = false;
  bool realtime_ = false;
  bool locked_ = false;
  int saved_policy_ = -1;
  sched_param saved_param_{};
};

}  // namespace

std::unique_ptr<PpdevAccess> make_system_ppdev_access() {
  return std::make_unique<SystemPpdev>();
}

PpdevPorts::PpdevPorts(std::unique_ptr<PpdevAccess> access) : access_(std::move(access)) {
  for (int i = 0; i < 4; ++i) {
    // The wires keep this object's address, so it must stay where it is and outlive every use of
    // them.
    wires_[size_t(i)].owner_ = this;
    wires_[size_t(i)].index_ = i;
    open_[size_t(i)] = access_->open_port(i);
    // The PC's line starts idle, at 1.
    if (open_[size_t(i)]) access_->write_data(i, 0xFF);
  }
}

PpdevPorts::~PpdevPorts() {
  if (in_transfer_) access_->leave_realtime();
  for (int i = 0; i < 4; ++i) {
    if (open_[size_t(i)]) access_->close_port(i);
  }
}

int PpdevPorts::open_ports() const {
  int count = 0;
  for (bool open : open_) count += open ? 1 : 0;
  return count;
}

std::string PpdevPorts::notice() const {
  std::string ports;
  std::string devices;
  for (int i = 0; i < 4; ++i) {
    if (!open_[size_t(i)]) continue;
    if (!ports.empty()) {
      ports += ", ";
      devices += ", ";
    }
    ports += std::to_string(i + 1) + " (LPT" + std::to_string(i + 1) + ")";
    devices += "/dev/parport" + std::to_string(i);
  }
  if (ports.empty()) return "no printer port";
  return std::string(open_ports() == 1 ? "printer port " : "printer ports ") + ports + " through " +
         devices;
}

uint16_t PpdevPorts::base(int slot) {
  if (slot < 0 || slot > 3 || !open_[size_t(slot)]) return 0x0000;
  return kBases[size_t(slot)];
}

// The pointer refers into this object's own array, so the caller must not delete it; a slot
// without an open port gives null.
platform::Wire* PpdevPorts::wire(int slot) {
  if (slot < 0 || slot > 3 || !open_[size_t(slot)]) return nullptr;
  return &wires_[size_t(slot)];
}

void PpdevPorts::begin_transfer() {
  if (in_transfer_) return;
  // Marked before asking and regardless of the answer, so that the end of the transfer always
  // undoes whatever part was granted.
  in_transfer_ = true;
  realtime_ = access_->enter_realtime();
}

void PpdevPorts::end_transfer() {
  if (!in_transfer_) return;
  in_transfer_ = false;
  realtime_ = false;
  access_->leave_realtime();
}

// The result counts down and wraps: 1 ms after the clock's start is 2386 ticks, which reads 63150,
// and 65536 ticks pass in about 27 ms. The full nanosecond value is kept for the idle timing,
// which the 16-bit count could not serve over longer waits.
uint16_t PpdevPorts::clock() {
  last_clock_ns_ = access_->monotonic_ns();
  return platform::link_clock_at(last_clock_ns_);
}

void PpdevPorts::idle() {
  // The clock was read just before: no further system call is needed here.
  if (last_clock_ns_ - last_idle_ns_ < kIdleEveryNs) return;
  // Stored before the hook runs, so a hook that throws is not due again at once.
  last_idle_ns_ = last_clock_ns_;
  if (idle_hook_) idle_hook_();
}

void PpdevPort::set_line(bool level) {
  owner_->access_->write_data(index_, level ? 0xFF : 0xFE);
}

bool PpdevPort::line() {
  // The 0x7F that stands for a failed read has bit 7 clear, so it comes out as true, the idle
  // level.
  return (owner_->access_->read_status(index_) & 0x80) == 0;
}

uint16_t PpdevPort::clock() {
  return owner_->clock();
}

void PpdevPort::idle() {
  owner_->idle();
}

}  // namespace brimo::ports
