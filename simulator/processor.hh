#pragma once
// The seam inside the simulated module between its wire side (the link
// protocol on the printer-port cable) and the processor that runs the stored
// program. Time is the simulated PC's virtual time in nanoseconds.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/wire_protocol.hh"
#include "ports/port_device.hh"

namespace brimo::sim {

using RecordBytes = std::array<uint8_t, wire::kRecordBytes>;

// A moment that never comes.
inline constexpr uint64_t kNeverNs = ports::kNeverNs;

class Processor {
 public:
  virtual ~Processor() = default;
  // The download has ended (0xFF): run the program stored in `eeprom` (EEPROM
  // address a is eeprom[a]) from its start; the processor keeps the reference
  // and its WRITEs change the EEPROM.
  virtual void start(std::array<uint8_t, 256>& eeprom, uint64_t now_ns) = 0;
  // Runs the program until virtual time `until_ns`. When it executes a DEBUG,
  // returns the record at once with `now_ns` at the moment it is sent; the
  // program goes on after the record has been sent (the next call).
  virtual std::optional<RecordBytes> run(uint64_t& now_ns, uint64_t until_ns) = 0;
  // The PC has begun a new connection: the program stops.
  virtual void stop() = 0;
  // When the program next does something (its next instruction begins), as
  // far as the processor can tell: kNeverNs when it waits for nothing that
  // time brings (it has stopped, or it waits for serial input). A processor
  // that cannot tell says 0: at once.
  virtual uint64_t next_step_ns() const { return 0; }
};

}  // namespace brimo::sim
