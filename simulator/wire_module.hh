#pragma once
// The module at the far end of the printer-port cable, at the wire level: it
// decodes the PC's line into characters by their timing and sends its own
// characters bit by bit at 4800 bit/s. It answers a PC that holds its line at
// 0 with presence and handshake bursts, sends its version byte when the PC
// raises the line, takes a download of 256 EEPROM bytes (each answered with
// the value read back) between 0xAA and 0xFF, then runs the stored program
// through its Processor and sends a record burst for every DEBUG. Holding
// the line at 0 again starts a new connection. Fault switches make it break
// the protocol in the ways a faulty module or cable would.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/wire_protocol.hh"
#include "ports/port_device.hh"
#include "simulator/processor.hh"

namespace brimo::sim {

struct WireModuleFaults {
  bool absent = false;                     // no module: nothing ever moves on the line
  std::optional<uint8_t> wrong_answer_at;  // this EEPROM address is answered with a wrong value
  std::optional<uint8_t> no_answer_at;     // from this EEPROM address on the module is quiet
  std::optional<int> sync_intruder_at;     // every sync run has another byte at this place
  uint8_t sync_intruder = 0x00;
  int extra_sync = 0;                   // further sync bytes before every marker
  int records_before_marker = 0;        // record bursts sent ahead of a connection's handshake
  bool never_marker = false;            // and they never end
  std::optional<int> cut_record_after;  // every record stops after this many of its 32 bytes
  bool silent_after_presence = false;   // a few sync bytes when asked to connect, then nothing
};

struct WireModuleConfig {
  uint64_t bit_ns = 1'000'000'000 / wire::kBitsPerSecond;
  // From the moment the PC sets the stop bit of a download byte to the start
  // bit of the answer: the EEPROM write and read-back.
  uint64_t answer_delay_ns = 300'000;
  // From the PC raising its line after the handshake marker to the version byte.
  uint64_t reply_delay_ns = 100'000;
  uint8_t version = 0x12;
  int presence_sync = 10;          // extra sync bytes at the head of a connection's first burst
  int sync_count = 20;             // sync bytes that open every burst
  RecordBytes handshake_record{};  // contents of the records sent before a handshake marker
  WireModuleFaults faults;
};

class WireModule : public ports::PortDevice {
 public:
  enum class Stage { Idle, Connecting, AwaitDownload, Downloading, AwaitEnd, Running };

  explicit WireModule(WireModuleConfig config = {}, std::unique_ptr<Processor> processor = {});

  void pc_line(bool level, uint64_t now_ns) override;
  bool line(uint64_t now_ns) override;
  // The next level change and start bit of the characters going out, or
  // else the next thing the module does (next_event_ns).
  LineOutlook line_outlook(uint64_t now_ns) override;
  // Lets the module do everything due by `now_ns` (the program runs on,
  // characters go out) without a look at the line.
  void advance(uint64_t now_ns) override { advance_to(now_ns); }
  // When the module next does something: takes the next bit of a character
  // from the PC, or, while the program runs, its next instruction, or while
  // a record goes out (the program waits for it) the moment the burst's
  // last character ends. kNeverNs when it waits for nothing that time
  // brings (no program runs, or it waits for serial input).
  uint64_t next_event_ns() const;
  // Called with every record the running program sends, as it sends it.
  std::function<void(const RecordBytes&)> on_record;
  // Called as a downloaded program is about to start, before its first
  // instruction.
  std::function<void()> on_start;

  Stage stage() const { return stage_; }
  std::array<uint8_t, 256>& eeprom() { return eeprom_; }
  WireModuleConfig& config() { return config_; }
  Processor* processor() { return processor_.get(); }
  int connections() const { return connections_; }
  uint64_t chars_sent() const { return chars_sent_; }
  uint64_t chars_received() const { return chars_received_; }
  // Sum of the delays the module chose to wait before its answers and replies.
  uint64_t answer_delays_ns() const { return answer_delays_ns_; }

 private:
  static constexpr uint64_t kNever = kNeverNs;
  static constexpr int kQueueSize = 1024;
  struct Char {
    uint8_t byte;
    bool marker;  // the handshake marker of a burst
    uint64_t not_before_ns;
  };
  enum class Receiver { Idle, Receiving, Held };

  void advance_to(uint64_t now_ns);
  uint64_t next_sample_ns() const;
  void sample(uint64_t at_ns);
  void char_sent(uint64_t at_ns);
  void run_program(uint64_t until_ns);

  void on_break(uint64_t at_ns);
  void on_rise(uint64_t at_ns);
  void on_char(uint8_t byte, uint64_t start_ns, uint64_t at_ns);
  void queue_burst(uint64_t at_ns);
  void queue_sync_run(int count, uint64_t at_ns);
  void queue_record(const RecordBytes& bytes, uint64_t at_ns);
  void queue(uint8_t byte, uint64_t not_before_ns, bool marker = false);
  void drop_queue(uint64_t at_ns);

  WireModuleConfig config_;
  std::unique_ptr<Processor> processor_;
  std::array<uint8_t, 256> eeprom_{};
  Stage stage_ = Stage::Idle;

  // Receiver.
  bool pc_level_ = true;
  Receiver receiver_ = Receiver::Idle;
  uint64_t rx_start_ns_ = 0;
  int rx_bit_ = 0;
  uint8_t rx_byte_ = 0;
  uint64_t pc_low_since_ns_ = 0;
  uint64_t break_at_ns_ = kNever;  // when a line held at 0 since then counts as a break

  // Transmitter: characters back to back, each no earlier than asked.
  std::array<Char, kQueueSize> queue_{};
  int head_ = 0;
  int count_ = 0;
  uint64_t head_start_ns_ = 0;
  uint64_t last_end_ns_ = 0;

  // Connection.
  bool first_burst_ = false;
  int records_left_ = 0;
  uint64_t marker_at_ns_ = kNever;  // when the current burst's marker starts
  bool marker_in_burst_ = false;
  uint64_t wake_ns_ = kNever;  // the next burst, if the PC has not answered
  int address_ = 0;

  uint64_t program_clock_ns_ = 0;
  int connections_ = 0;
  uint64_t chars_sent_ = 0;
  uint64_t chars_received_ = 0;
  uint64_t answer_delays_ns_ = 0;
};

}  // namespace brimo::sim
