// Arbitrary module behaviour on the line, fed to receive_record: bytes with
// chosen gaps and bit periods, and stretches of the line held at 0. The call
// must end, successful or not, soon after the line falls silent, and touch
// nothing outside the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "link/link_layer.hh"
#include "platform/wire_protocol.hh"
#include "ports/simulated_port.hh"
#include "testing/ports/line_script.hh"

namespace {

constexpr uint64_t kBitNs = 208'333;
constexpr uint16_t kPort = 0x378;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brimo;
  if (size < 1) return 0;
  ports::SimulatedPorts ports;
  auto& script = ports.attach<testing::LineScript>(0, kPort);
  const ports::VirtualTime& time = ports.time();
  Link link(ports);

  const RecordMode mode = (data[0] & 1) ? RecordMode::Handshake : RecordMode::Record;
  const bool with_marker = (data[0] & 2) != 0;
  int record_markers = 0;
  // Each step: the byte, its gap before it, and its bit period.
  constexpr size_t kMaxSteps = 200;
  for (size_t i = 1; i + 2 < size && i < 1 + 3 * kMaxSteps; i += 3) {
    uint8_t byte = data[i];
    uint8_t gap = data[i + 1];
    uint8_t clock = data[i + 2];
    bool fits = true;
    if (gap >= 250) {
      fits = script.add_level(false, uint64_t{gap - 249u} * 1'000'000);  // line held at 0
    } else {
      uint64_t bit_ns = kBitNs * (90 + clock % 21) / 100;  // clock up to 10% off
      // Mostly short gaps; from 200 on, gaps up to and past the byte time-out.
      uint64_t gap_ns = gap < 200 ? uint64_t{gap} * 5'000 : uint64_t{gap - 199u} * 300'000;
      fits = script.add_byte(byte, gap_ns, bit_ns);
    }
    if (!fits) break;
    if (byte == 0x5A) ++record_markers;
  }
  script.arm(time.now_ns());
  const uint64_t start = time.now_ns();

  int markers = 0;
  std::function<void()> marker = [&] { ++markers; };
  RecordResult result = link.receive_record(kPort, mode, with_marker ? &marker : nullptr);

  // It ends within a byte time-out and one character of the line going quiet.
  const uint64_t quiet = start + script.end_ns();
  const uint64_t limit =
      quiet + wire::ticks_to_ns(wire::kTimeoutTicks) + 11 * kBitNs * 111 / 100 + 100'000;
  if (time.now_ns() > limit) std::abort();
  if (markers > record_markers) std::abort();  // at most one notification per record
  if (result.kind == RecordResult::Kind::Record && mode != RecordMode::Record) std::abort();
  if (result.kind == RecordResult::Kind::HandshakeReply &&
      (!ports.port(0).pc_level() || !script.pc_level())) {
    std::abort();  // a handshake reply always follows the PC raising its line
  }
  return 0;
}
