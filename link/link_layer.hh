#pragma once
// The bit-level serial link to the module on a printer port's wire: 4800
// bit/s characters of one start bit, eight data bits (least significant
// first) and one stop bit, sent on the PC's line and received on the
// module's, each bit timed by busy-waiting on the link clock.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/printer_ports.hh"
#include "platform/wire_protocol.hh"

namespace brimo {

// Base address of the printer port the module was found on.
using LinkPort = uint16_t;

// The 32 bytes of the last record the running module sent.
struct ModuleRecord {
  std::array<uint8_t, wire::kRecordBytes> bytes{};
};

struct FoundModule {
  LinkPort port;
  uint8_t version;  // the byte that followed the handshake marker
};

enum class RecordMode { Handshake, Record };

struct RecordResult {
  enum class Kind { Failed, Record, HandshakeReply };
  Kind kind = Kind::Failed;
  uint8_t reply = 0;  // the byte after a handshake marker met in record mode
  // Kind::Record: the record. A failure part-way through a record leaves the
  // bytes that came before it, the rest 0.
  ModuleRecord record;
  bool ok() const { return kind != Kind::Failed; }
};

// None of the operations begins or ends a transfer: the callers bracket
// their transfers (platform::Transfer). The waits call the wire's idle where
// a pause costs nothing on the wire, so a signal can end the program there.
class Link {
 public:
  explicit Link(platform::PrinterPorts& ports);

  // The link's count restarts at a full period, and the link waits until it
  // has come round once (27.46 ms), so that the scan starts from a known
  // phase.
  void start_link_timer();
  // The link clock as counted since start_link_timer.
  uint16_t read_link_timer();
  std::optional<FoundModule> find_link_port();
  void send_byte(LinkPort port, uint8_t byte);
  std::optional<uint8_t> receive_byte(LinkPort port);
  // In record mode a success is either a new record or a handshake reply. The marker notification,
  // when given, runs between a record's marker and its first byte.
  RecordResult receive_record(LinkPort port, RecordMode mode,
                              const std::function<void()>* marker = nullptr);

  // Between transfers, where the caller looks at the keyboard before it
  // tries again: waits, where the port can tell, until the module's line may
  // move or a key is waiting (Wire::wait_for_activity); at once otherwise.
  void wait_for_activity(LinkPort port);

  platform::PrinterPorts& ports() { return ports_; }

 private:
  // The wire of the port with this base address, which then times the
  // link; nothing when no slot holds that port.
  platform::Wire* wire_of(LinkPort port);
  // The wire whose clock the link reads: the one last used, or before any
  // the first port's.
  platform::Wire* timing_wire();
  // Waits and time-outs count from a reference: a clock value that moves
  // forward (down) by exactly the ticks waited, so polling delays never add
  // up over the bits of a byte.
  uint16_t reference_now();
  void wait_ticks(uint16_t& reference, uint16_t ticks);
  // A wait's target as the wire sees it: polls until `ticks` have passed
  // since `reference`, or the line changes when `line` is set.
  platform::PollTarget poll_target(uint16_t reference, uint16_t ticks, bool line) const;
  bool timed_out(uint16_t reference);
  // receive_byte on a wire; `idle` lets the wait for the start edge call
  // the wire's idle (only where a late edge costs nothing that matters).
  std::optional<uint8_t> receive_on(platform::Wire& wire, bool idle);
  // receive_record that gives up before starting a byte that could end after
  // `limit` on the running tick count (the handshake's bound).
  RecordResult receive_record_until(platform::Wire& wire, RecordMode mode,
                                    const std::function<void()>* marker, uint64_t limit);

  platform::PrinterPorts& ports_;
  platform::Wire* timing_ = nullptr;
  uint16_t origin_ = 0;  // the clock's value when the count last restarted
  // Ticks counted across readings (a restart of the count adds none); every
  // transfer reads the clock far more often than once per 65536 ticks.
  uint64_t elapsed_ticks_ = 0;
  uint16_t last_reading_ = 0;
  bool have_reading_ = false;
};

}  // namespace brimo
