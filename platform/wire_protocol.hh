#pragma once
// The protocol on the printer-port cable, as the PC and the module speak it:
// the bytes each side sends, how a record is laid out, and the timings, the
// PC's in ticks of the link clock (1/2,386,364 s, 0.419 us, read as a 16-bit
// count that drops by one per tick). The link is the PC's side of it and the
// simulated module the other; both read it here.
#include <cstdint>

#include "platform/wire.hh"

namespace brimo::wire {

// Characters: one start bit, eight data bits (least significant first), one
// stop bit, no parity, at 4800 bit/s.
inline constexpr uint32_t kBitsPerSecond = 4800;
inline constexpr int kCharBits = 10;

// The PC's timing.
inline constexpr uint32_t kTicksPerSecond = platform::kLinkTicksPerSecond;
inline constexpr uint16_t kBitTicks = 497;          // 208.27 us, 4801.5 bit/s
inline constexpr uint16_t kFirstSampleTicks = 621;  // 1.25 bit periods after the start edge
inline constexpr uint16_t kTimeoutTicks = 32768;    // 13.73 ms: byte time-out and scan window
inline constexpr int kScanWindows = 364;            // 4.998 s
inline constexpr uint32_t kScanLimitTicks = uint32_t{kScanWindows} * kTimeoutTicks;
inline constexpr int kChangesToFind = 16;  // level changes that identify the module's port

constexpr uint64_t ticks_to_ns(uint64_t ticks) {
  return ticks * 1'000'000'000ull / kTicksPerSecond;
}

// The module's bursts: a run of sync bytes, then a marker.
inline constexpr uint8_t kSyncByte = 0xF0;
inline constexpr uint8_t kRecordMarker = 0x5A;     // 32 record bytes follow
inline constexpr uint8_t kHandshakeMarker = 0xA5;  // the PC raises its line; the version follows
inline constexpr int kSyncRun = 17;                // consecutive sync bytes that open a burst
inline constexpr int kSyncBudget = 128;            // the run must be complete within 127 bytes
inline constexpr int kMarkerBudget = 128;  // at most 127 further sync bytes before the marker

// The version bytes of the firmware the download works with.
inline constexpr uint8_t kFirstVersion = 0x11;
inline constexpr uint8_t kLastVersion = 0x14;
constexpr bool accepted_version(uint8_t version) {
  return version >= kFirstVersion && version <= kLastVersion;
}

// The download: this byte, the 256 EEPROM bytes (address 0 first), each
// answered with the value read back, then the end byte, after which the
// module runs the program.
inline constexpr uint8_t kDownloadStart = 0xAA;
inline constexpr uint8_t kDownloadEnd = 0xFF;

// A record's 32 bytes.
inline constexpr int kRecordBytes = 32;
inline constexpr int kRecordPins = 6;          // the eight pins' levels, pin 0 in bit 0
inline constexpr int kRecordKey = 8;           // 16 bits, low byte first: the DEBUG's key
inline constexpr int kRecordMeasurement = 10;  // 16 bits, low byte first: the last POT's raw value
inline constexpr int kRecordRam = 16;          // the 16 RAM bytes

}  // namespace brimo::wire
