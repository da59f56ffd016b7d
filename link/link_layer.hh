#pragma once
// The bit-level serial link to the module on a printer port: 4800 bit/s
// characters of one start bit, eight data bits (least significant first) and
// one stop bit, sent on data bit 0 and received on the status register's bit 7
// (BUSY, inverted), each bit timed on interval-timer channel 0.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/bus.hh"

namespace brimo {

// Base address of the printer port the module was found on.
using LinkPort = uint16_t;

// The 32 bytes of the last record the running module sent.
struct ModuleRecord {
  std::array<uint8_t, 32> bytes{};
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
  bool ok() const { return kind != Kind::Failed; }
};

class Link {
 public:
  explicit Link(platform::Bus& bus);

  void start_link_timer();
  uint16_t read_link_timer();
  std::optional<FoundModule> find_link_port();
  void send_byte(LinkPort port, uint8_t byte);
  std::optional<uint8_t> receive_byte(LinkPort port);
  // In record mode a success is either a new record (in `record`) or a
  // handshake reply. The marker notification, when given, runs between a
  // record's marker and its first byte.
  RecordResult receive_record(LinkPort port, RecordMode mode,
                              const std::function<void()>* marker = nullptr);

  ModuleRecord record;
  platform::Bus& bus() { return bus_; }

 private:
  // Waits and time-outs count from a reference: a counter value that moves
  // forward (down) by exactly the ticks waited, so polling delays never add
  // up over the bits of a byte.
  uint16_t reference_now();
  void wait_ticks(uint16_t& reference, uint16_t ticks);
  bool timed_out(uint16_t reference);
  bool line_is_low(LinkPort port);  // the module's line at 0 (status bit 7 set)
  // receive_record that gives up before starting a byte that could end after
  // `limit` on the running tick count (the handshake's bound).
  RecordResult receive_record_until(LinkPort port, RecordMode mode,
                                    const std::function<void()>* marker, uint64_t limit);

  platform::Bus& bus_;
  // Ticks counted across readings since the timer was last set up; every
  // transfer reads the timer far more often than once per counter period.
  uint64_t elapsed_ticks_ = 0;
  uint16_t last_reading_ = 0;
  bool have_reading_ = false;
  uint16_t last_raw_ = 0;
  uint32_t same_readings_ = 0;
  uint16_t stuck_offset_ = 0;
};

}  // namespace brimo
