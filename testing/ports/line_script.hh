#pragma once
// A device that drives its line by a fixed script of levels and durations,
// from the moment it is armed: characters with chosen gaps and bit periods,
// or a line simply held. It ignores the PC's line but counts its changes.
// Used to put exact module behaviour on the wire in tests and fuzzing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ports/port_device.hh"

namespace brimo::testing {

class LineScript : public ports::PortDevice {
 public:
  static constexpr size_t kMaxChanges = 32768;

  LineScript();
  // The script's time 0 is `origin_ns` of virtual time.
  void arm(uint64_t origin_ns) { origin_ns_ = origin_ns; }
  // Appends a character after `gap_ns` of idle line; false when the script is full.
  bool add_byte(uint8_t byte, uint64_t gap_ns = 0, uint64_t bit_ns = 208'333);
  // Appends the line held at `level` for `ns`.
  bool add_level(bool level, uint64_t ns);
  uint64_t end_ns() const { return end_ns_; }  // script time of its last change

  void pc_line(bool level, uint64_t now_ns) override;
  bool line(uint64_t now_ns) override;

  int pc_changes() const { return pc_changes_; }
  bool pc_level() const { return pc_level_; }
  uint64_t pc_last_change_ns() const { return pc_last_change_ns_; }

 private:
  struct Change {
    uint64_t at_ns;  // script time from which `level` holds
    bool level;
  };
  std::vector<Change> changes_;
  size_t index_ = 0;  // the change in force at the last query
  uint64_t origin_ns_ = 0;
  uint64_t end_ns_ = 0;
  bool pc_level_ = true;
  int pc_changes_ = 0;
  uint64_t pc_last_change_ns_ = 0;
};

}  // namespace brimo::testing
