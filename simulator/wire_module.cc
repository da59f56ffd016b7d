#include "simulator/wire_module.hh"

#include <algorithm>

#include "platform/wire_protocol.hh"

namespace brimo::sim {

namespace {

using wire::kDownloadEnd;
using wire::kDownloadStart;
using wire::kHandshakeMarker;
using wire::kRecordMarker;
constexpr uint8_t kSync = wire::kSyncByte;
// Sync bytes enough for the level changes that are the PC's proof that a
// module is there: a sync byte makes two, and the first of the run may be lost.
constexpr int kPresenceOnly = wire::kChangesToFind / 2 + 1;
// How long, in bit periods, the module waits after a handshake marker for
// the PC to raise its line before it sends the next burst.
constexpr uint64_t kReplyWindowBits = 2;

}  // namespace

WireModule::WireModule(WireModuleConfig config, std::unique_ptr<Processor> processor)
    : config_(config), processor_(std::move(processor)) {}

// ---- Time ----

uint64_t WireModule::next_sample_ns() const {
  if (receiver_ != Receiver::Receiving) return kNever;
  // The middle of data bit rx_bit_ (8 is the stop bit).
  return rx_start_ns_ + config_.bit_ns * 3 / 2 + config_.bit_ns * rx_bit_;
}

void WireModule::advance_to(uint64_t now_ns) {
  for (;;) {
    uint64_t sample_at = next_sample_ns();
    uint64_t sent_at = count_ > 0 ? head_start_ns_ + 10 * config_.bit_ns : kNever;
    uint64_t next = std::min({sample_at, sent_at, wake_ns_, break_at_ns_});
    bool program_due = stage_ == Stage::Running && count_ == 0 && processor_ &&
                       program_clock_ns_ < std::min(next, now_ns);
    if (program_due) {
      run_program(std::min(next, now_ns));
      continue;
    }
    if (next > now_ns) return;
    if (next == sample_at) {
      sample(next);
    } else if (next == sent_at) {
      char_sent(next);
    } else if (next == break_at_ns_) {
      break_at_ns_ = kNever;
      if (receiver_ == Receiver::Held && !pc_level_) on_break(next);
    } else {
      wake_ns_ = kNever;
      if (stage_ == Stage::Connecting && !pc_level_) queue_burst(next);
    }
  }
}

uint64_t WireModule::next_event_ns() const {
  // A character the PC sent last (the download's 0xFF) is still being
  // taken; a line held at 0; a burst due.
  uint64_t next = std::min({next_sample_ns(), break_at_ns_, wake_ns_});
  if (count_ > 0 && stage_ != Stage::Running) {
    next = std::min(next, head_start_ns_ + 10 * config_.bit_ns);
  } else if (count_ > 0) {
    // A record going out holds the program: nothing the world sees changes
    // before its last character ends. They go out back to back, each no
    // earlier than it was asked for.
    uint64_t end = head_start_ns_ + 10 * config_.bit_ns;
    for (int i = 1; i < count_; ++i) {
      const Char& c = queue_[(head_ + i) % kQueueSize];
      end = std::max(end, c.not_before_ns) + 10 * config_.bit_ns;
    }
    next = std::min(next, end);
  } else if (stage_ == Stage::Running && processor_) {
    next = std::min(next, std::max(program_clock_ns_, processor_->next_step_ns()));
  }
  return next;
}

void WireModule::run_program(uint64_t until_ns) {
  uint64_t clock = program_clock_ns_;
  std::optional<RecordBytes> record = processor_->run(clock, until_ns);
  if (!record) {
    program_clock_ns_ = until_ns;
    return;
  }
  clock = std::max(clock, program_clock_ns_);
  program_clock_ns_ = clock;
  if (on_record) on_record(*record);
  queue_sync_run(config_.sync_count, clock);
  queue(kRecordMarker, clock);
  queue_record(*record, clock);
}

// ---- Receiver ----

void WireModule::pc_line(bool level, uint64_t now_ns) {
  advance_to(now_ns);
  if (config_.faults.absent || level == pc_level_) return;
  pc_level_ = level;
  if (!level) {
    pc_low_since_ns_ = now_ns;
    if (receiver_ == Receiver::Idle) {
      receiver_ = Receiver::Receiving;
      rx_start_ns_ = now_ns;
      rx_bit_ = 0;
      rx_byte_ = 0;
    }
  } else if (receiver_ == Receiver::Held) {
    receiver_ = Receiver::Idle;
    if (break_at_ns_ != kNever) {
      break_at_ns_ = kNever;  // a lost character, not a held line
    } else {
      on_rise(now_ns);
    }
  }
}

void WireModule::sample(uint64_t at_ns) {
  if (rx_bit_ < 8) {
    if (pc_level_) rx_byte_ = static_cast<uint8_t>(rx_byte_ | (1 << rx_bit_));
    ++rx_bit_;
    return;
  }
  if (pc_level_) {
    receiver_ = Receiver::Idle;
    ++chars_received_;
    on_char(rx_byte_, rx_start_ns_, at_ns);
    return;
  }
  // No stop bit: the character is lost. A line that stays at 0 for a whole
  // character is the PC holding it down, which asks for a connection.
  receiver_ = Receiver::Held;
  break_at_ns_ = std::max(at_ns, pc_low_since_ns_ + config_.bit_ns * 19 / 2);
}

// ---- Transmitter ----

void WireModule::queue(uint8_t byte, uint64_t not_before_ns, bool marker) {
  if (count_ == kQueueSize) return;  // a burst longer than any the protocol has
  queue_[(head_ + count_) % kQueueSize] = Char{byte, marker, not_before_ns};
  if (count_++ == 0) {
    head_start_ns_ = std::max(last_end_ns_, not_before_ns);
    if (marker) marker_at_ns_ = head_start_ns_;
  }
}

void WireModule::char_sent(uint64_t at_ns) {
  last_end_ns_ = at_ns;
  head_ = (head_ + 1) % kQueueSize;
  --count_;
  ++chars_sent_;
  if (count_ > 0) {
    const Char& next = queue_[head_];
    head_start_ns_ = std::max(at_ns, next.not_before_ns);
    if (next.marker) marker_at_ns_ = head_start_ns_;
    return;
  }
  if (stage_ == Stage::Running) {
    program_clock_ns_ = std::max(program_clock_ns_, at_ns);
  } else if (stage_ == Stage::Connecting && !config_.faults.silent_after_presence) {
    // After a handshake marker the PC has a moment to answer; a record
    // sent ahead of the handshake is followed at once by the next burst.
    wake_ns_ = marker_in_burst_ ? at_ns + kReplyWindowBits * config_.bit_ns : at_ns;
  }
}

void WireModule::drop_queue(uint64_t at_ns) {
  // A character already on the wire is finished; the rest are dropped.
  if (count_ > 0 && head_start_ns_ <= at_ns) {
    count_ = 1;
  } else {
    count_ = 0;
  }
  wake_ns_ = kNever;
  marker_at_ns_ = kNever;
}

bool WireModule::line(uint64_t now_ns) {
  advance_to(now_ns);
  if (count_ == 0 || now_ns < head_start_ns_) return true;
  uint64_t bit = (now_ns - head_start_ns_) / config_.bit_ns;
  if (bit == 0) return false;
  if (bit > 8) return true;
  return (queue_[head_].byte >> (bit - 1)) & 1;
}

ports::PortDevice::LineOutlook WireModule::line_outlook(uint64_t now_ns) {
  advance_to(now_ns);
  if (count_ == 0) {
    const uint64_t next = std::max(now_ns, next_event_ns());
    return {next, next, false};
  }
  // Only the PC's line can take back a character queued: the line is idle
  // until its start bit.
  if (now_ns < head_start_ns_) return {head_start_ns_, head_start_ns_, true};
  // After this character, the next one's start bit; when it is the last,
  // what the module does next.
  const uint64_t end = head_start_ns_ + 10 * config_.bit_ns;
  const bool last = count_ == 1;
  const uint64_t next_char =
      last ? end : std::max(end, queue_[(head_ + 1) % kQueueSize].not_before_ns);
  const uint8_t byte = queue_[head_].byte;
  auto level = [byte](uint64_t bit) {
    return bit == 0 ? false : bit > 8 || ((byte >> (bit - 1)) & 1);
  };
  const uint64_t bit = (now_ns - head_start_ns_) / config_.bit_ns;
  for (uint64_t b = bit + 1; b < 10; ++b)
    if (level(b) != level(bit)) return {head_start_ns_ + b * config_.bit_ns, next_char, !last};
  // The rest of the character is its stop bit.
  return {next_char, next_char, !last};
}

// ---- Bursts ----

void WireModule::queue_sync_run(int count, uint64_t at_ns) {
  const WireModuleFaults& f = config_.faults;
  for (int i = 0; i < count; ++i) {
    if (f.sync_intruder_at && *f.sync_intruder_at == i) queue(f.sync_intruder, at_ns);
    queue(kSync, at_ns);
  }
  for (int i = 0; i < f.extra_sync; ++i) queue(kSync, at_ns);
}

void WireModule::queue_record(const RecordBytes& bytes, uint64_t at_ns) {
  int length = wire::kRecordBytes;
  if (config_.faults.cut_record_after)
    length = std::clamp(*config_.faults.cut_record_after, 0, wire::kRecordBytes);
  for (int i = 0; i < length; ++i) queue(bytes[i], at_ns);
}

void WireModule::queue_burst(uint64_t at_ns) {
  const WireModuleFaults& f = config_.faults;
  int presence = first_burst_ ? config_.presence_sync : 0;
  first_burst_ = false;
  marker_in_burst_ = false;
  marker_at_ns_ = kNever;
  if (f.silent_after_presence) {
    queue_sync_run(kPresenceOnly, at_ns);
    return;
  }
  for (int i = 0; i < presence; ++i) queue(kSync, at_ns);
  if (f.never_marker || records_left_ > 0) {
    if (records_left_ > 0) --records_left_;
    queue_sync_run(config_.sync_count, at_ns);
    queue(kRecordMarker, at_ns);
    queue_record(config_.handshake_record, at_ns);
    return;
  }
  queue_sync_run(config_.sync_count, at_ns);
  marker_in_burst_ = true;
  queue(kHandshakeMarker, at_ns, true);
}

// ---- Conversation ----

void WireModule::on_break(uint64_t at_ns) {
  if (stage_ == Stage::Running && processor_) processor_->stop();
  drop_queue(at_ns);
  stage_ = Stage::Connecting;
  ++connections_;
  first_burst_ = true;
  records_left_ = config_.faults.records_before_marker;
  queue_burst(at_ns);
}

void WireModule::on_rise(uint64_t at_ns) {
  if (stage_ != Stage::Connecting) return;
  if (marker_at_ns_ == kNever || at_ns < marker_at_ns_) {
    // Released before the handshake marker: the PC has given up.
    drop_queue(at_ns);
    stage_ = Stage::Idle;
    return;
  }
  wake_ns_ = kNever;
  stage_ = Stage::AwaitDownload;
  answer_delays_ns_ += config_.reply_delay_ns;
  queue(config_.version, at_ns + config_.reply_delay_ns);
}

void WireModule::on_char(uint8_t byte, uint64_t start_ns, uint64_t at_ns) {
  switch (stage_) {
    case Stage::AwaitDownload:
      if (byte == kDownloadStart) {
        stage_ = Stage::Downloading;
        address_ = 0;
      }
      return;
    case Stage::Downloading: {
      const WireModuleFaults& f = config_.faults;
      if (f.no_answer_at && *f.no_answer_at == address_) {
        stage_ = Stage::Idle;
        return;
      }
      eeprom_[address_] = byte;
      uint8_t answer = eeprom_[address_];
      if (f.wrong_answer_at && *f.wrong_answer_at == address_) answer ^= 0x01;
      // The delay counts from the moment the PC set the stop bit.
      uint64_t stop_set = start_ns + 9 * config_.bit_ns;
      answer_delays_ns_ += config_.answer_delay_ns;
      queue(answer, std::max(at_ns, stop_set + config_.answer_delay_ns));
      if (++address_ == 256) stage_ = Stage::AwaitEnd;
      return;
    }
    case Stage::AwaitEnd:
      if (byte == kDownloadEnd) {
        stage_ = Stage::Running;
        program_clock_ns_ = at_ns;
        if (on_start) on_start();
        if (processor_) processor_->start(eeprom_, at_ns);
      }
      return;
    default:
      return;
  }
}

}  // namespace brimo::sim
