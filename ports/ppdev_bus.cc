/*
 * Turns register-level port accesses into ppdev ioctls, and answers timer accesses from a counter
 * computed on the monotonic clock. The constructor tries each port once; from then on a slot's
 * base address is reported only if its port opened, and reads and writes map an address back to
 * that slot. Addresses that match nothing are ignored on output and read 0xFF on input. Timer
 * reads are also where pending signals are looked at, so a loop that polls the timer still notices
 * them. Switching interrupts off and on brackets a transfer, and the destructor ends one still
 * running before it closes the ports.
 */
#include "ports/ppdev_bus.hh"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "terminal/signals.hh"

namespace brimo::ports {

namespace {

// Signals are looked at this often while the link busy-waits on the clock.
constexpr uint64_t kSignalCheckNs = 5'000'000;

class SystemPpdev : public PpdevAccess {
 public:
  // Both calls do nothing when their work is already done, so this may follow an owner that closed
  // its ports itself.
  ~SystemPpdev() override {
    for (int i = 0; i < 4; ++i) close_port(i);
    leave_realtime();
  }

  bool open_port(int index) override {
    if (index < 0 || index > 3 || fds_[index] >= 0) return false;
    // Only these four device paths are ever opened.
    char path[] = "/dev/parport0";
    // The array's size counts the terminating null, so size minus 2 is the final digit: index 2
    // gives /dev/parport2.
    path[sizeof path - 2] = static_cast<char>('0' + index);
    int fd = ::open(path, O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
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
    // The release needs the descriptor, so it comes before the close.
    ioctl(fds_[index], PPRELEASE);
    ::close(fds_[index]);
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
    // A second call must not save the policy again, or it would record SCHED_FIFO as the one to
    // restore.
    if (active_) return realtime_;
    active_ = true;
    saved_policy_ = sched_getscheduler(0);
    sched_getparam(0, &saved_param_);
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
    realtime_ = sched_setscheduler(0, SCHED_FIFO, &param) == 0;
    // Only the pages already in use: locking future ones could make later
    // allocations fail under a small memory-lock limit.
    locked_ = mlockall(MCL_CURRENT) == 0;
    return realtime_;
  }

  void leave_realtime() override {
    if (!active_) return;
    active_ = false;
    // Restored only if it was really changed and the old policy could be read; -1 means that it
    // could not.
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

PpdevBus::PpdevBus(std::unique_ptr<PpdevAccess> access) : access_(std::move(access)) {
  for (int i = 0; i < 4; ++i) {
    open_[i] = access_->open_port(i);
    // The PC's line starts idle, at 1.
    if (open_[i]) access_->write_data(i, 0xFF);
  }
}

PpdevBus::~PpdevBus() {
  if (in_transfer_) access_->leave_realtime();
  for (int i = 0; i < 4; ++i) {
    if (open_[i]) access_->close_port(i);
  }
}

int PpdevBus::open_ports() const {
  int count = 0;
  for (bool open : open_) count += open ? 1 : 0;
  return count;
}

// With slots 0 and 2 open this gives "printer ports 1 (LPT1), 3 (LPT3) through /dev/parport0,
// /dev/parport2".
std::string PpdevBus::notice() const {
  std::string ports;
  std::string devices;
  for (int i = 0; i < 4; ++i) {
    if (!open_[i]) continue;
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

uint16_t PpdevBus::printer_slot(int slot) {
  if (slot < 0 || slot > 3 || !open_[slot]) return 0x0000;
  return kBases[slot];
}

// Offset 0 looks for a data register and 1 for a status register, so 0x379 with offset 1 is slot 0
// if that port is open.
int PpdevBus::slot_of(uint16_t address, uint16_t offset) const {
  for (int i = 0; i < 4; ++i) {
    if (open_[i] && address == kBases[i] + offset) return i;
  }
  return -1;
}

void PpdevBus::out(uint16_t port, uint8_t value) {
  if (port == IntervalTimer::kControl) {
    timer_.write_control(value, access_->monotonic_ns());
    return;
  }
  if (port == IntervalTimer::kChannel0) {
    timer_.write_channel0(value, access_->monotonic_ns());
    return;
  }
  int slot = slot_of(port, 0);
  if (slot >= 0) access_->write_data(slot, value);
}

uint8_t PpdevBus::in(uint16_t port) {
  if (port == IntervalTimer::kChannel0) {
    uint64_t now = access_->monotonic_ns();
    if (now - last_signal_check_ns_ >= kSignalCheckNs) {
      // The time is stored before the check, and the check comes before the timer read, so an
      // exception thrown by it leaves the timer's low/high byte order undisturbed.
      last_signal_check_ns_ = now;
      terminal::check_pending_signal();
    }
    return timer_.read_channel0(now);
  }
  int slot = slot_of(port, 1);
  if (slot >= 0) return access_->read_status(slot);
  return 0xFF;
}

void PpdevBus::disable_interrupts() {
  if (in_transfer_) return;
  // Set even if real-time scheduling is refused, since memory may have been locked and still has
  // to be released. Calls do not nest: one enable ends the transfer.
  in_transfer_ = true;
  realtime_ = access_->enter_realtime();
}

void PpdevBus::enable_interrupts() {
  if (!in_transfer_) return;
  in_transfer_ = false;
  realtime_ = false;
  access_->leave_realtime();
}

}  // namespace brimo::ports
