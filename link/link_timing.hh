#pragma once
// Timing of the link, in ticks of the link clock (1/2,386,364 s, 0.419 us,
// read as a 16-bit count that drops by one per tick).
#include <cstdint>

#include "platform/wire.hh"

namespace brimo::link_timing {

inline constexpr uint32_t kTicksPerSecond = platform::kLinkTicksPerSecond;
inline constexpr uint16_t kBitTicks = 497;          // 208.27 us, 4801.5 bit/s
inline constexpr uint16_t kFirstSampleTicks = 621;  // 1.25 bit periods after the start edge
inline constexpr uint16_t kTimeoutTicks = 32768;    // 13.73 ms: byte time-out and scan window
inline constexpr int kScanWindows = 364;            // 4.998 s
inline constexpr uint32_t kScanLimitTicks = uint32_t{kScanWindows} * kTimeoutTicks;
inline constexpr int kChangesToFind = 16;  // level changes that identify the module's port

// Wire bytes.
inline constexpr uint8_t kSyncByte = 0xF0;
inline constexpr uint8_t kRecordMarker = 0x5A;
inline constexpr uint8_t kHandshakeMarker = 0xA5;
inline constexpr int kSyncRun = 17;        // consecutive sync bytes that open a burst
inline constexpr int kSyncBudget = 128;    // the run must be complete within 127 bytes
inline constexpr int kMarkerBudget = 128;  // at most 127 further sync bytes before the marker

constexpr uint64_t ticks_to_ns(uint64_t ticks) {
  return ticks * 1'000'000'000ull / kTicksPerSecond;
}

}  // namespace brimo::link_timing
