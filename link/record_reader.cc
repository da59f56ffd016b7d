#include "link/record_reader.hh"

namespace brimo {

RecordResult read_record(Link& link, LinkPort port, const std::function<void()>* marker) {
  platform::Transfer transfer(link.ports());
  return link.receive_record(port, RecordMode::Record, marker);
}

std::optional<uint16_t> read_measurement(Link& link, LinkPort port) {
  // A handshake reply is no measurement.
  const RecordResult result = read_record(link, port);
  if (result.kind != RecordResult::Kind::Record) return std::nullopt;
  return uint16_t(result.record.bytes[wire::kRecordMeasurement] |
                  result.record.bytes[wire::kRecordMeasurement + 1] << 8);
}

}  // namespace brimo
