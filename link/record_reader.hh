#pragma once
// The running module's records, one try at a time, each try one transfer:
// the DEBUG window (and brimoc run) render what a record's DEBUG key names,
// the Pot tool takes the measurement a record carries.
#include <cstdint>
#include <functional>
#include <optional>

#include "link/link_layer.hh"

namespace brimo {

// One receive in record mode: a new record, a handshake reply (no new
// record), or nothing. The marker notification runs between
// a record's marker and its first byte.
RecordResult read_record(Link& link, LinkPort port, const std::function<void()>* marker = nullptr);

// The measurement of the next record (offsets 10 and 11, low byte first),
// whatever its DEBUG key; nothing when no record arrived.
std::optional<uint16_t> read_measurement(Link& link, LinkPort port);

}  // namespace brimo
