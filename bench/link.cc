// A whole connection and download on the unpaced simulated ports: the port
// scan, the handshake, 0xAA, 256 bytes each echoed, and 0xFF.
//
// Counters: virtual_ms is the link time the conversation took;
// overhead_us_per_byte is that time less what the wire and the module need
// (every character on the wire at 10 bits of 4,801.5 bit/s, the module's own
// answer and reply delays, and its wait for the PC's held line to last a
// character), divided by 256. It comes out below zero: the module counts its
// delay from the moment the PC sets its stop bit, so the stop bit overlaps
// the delay, and the PC returns from each answer three quarters of a bit
// before the answer's stop bit ends. The target is at most one bit period, 208 us;
// the wall time per iteration should be at most 50 ms.
#include <benchmark/benchmark.h>

#include "link/link_layer.hh"
#include "platform/wire_protocol.hh"
#include "simulator/simulated_module_ports.hh"

namespace {

using namespace brimo;

void BM_ConnectAndDownload(benchmark::State& state) {
  std::array<uint8_t, 256> image{};
  for (int a = 0; a < 256; ++a) image[a] = static_cast<uint8_t>(a * 167 + 13);
  double virtual_ns = 0;
  double overhead_ns = 0;
  double connect_ns = 0;
  int64_t failures = 0;
  for (auto _ : state) {
    sim::WireModuleConfig config;
    config.answer_delay_ns = static_cast<uint64_t>(state.range(0)) * 1000;
    auto ports = sim::make_simulated_module_ports(ports::Pacing::Unpaced, nullptr, config);
    sim::WireModule& module = sim::simulated_module(*ports);
    const ports::VirtualTime& time = ports->time();
    Link link(*ports);
    platform::Transfer transfer(*ports);
    auto found = link.find_link_port();
    if (!found) {
      ++failures;
      continue;
    }
    connect_ns = static_cast<double>(time.now_ns());
    link.send_byte(found->port, 0xAA);
    for (int a = 0; a < 256; ++a) {
      link.send_byte(found->port, image[a]);
      auto answer = link.receive_byte(found->port);
      if (!answer || *answer != image[a]) {
        ++failures;
        break;
      }
    }
    link.send_byte(found->port, 0xFF);
    ports->port(sim::kSimulatedModuleSlot).line();  // let the module take in the last byte
    const uint64_t pc_chars = 1 + 256 + 1;
    const double char_ns = 10.0 * wire::ticks_to_ns(wire::kBitTicks);
    double wire = static_cast<double>(pc_chars + module.chars_sent()) * char_ns;
    double module_waits = static_cast<double>(module.answer_delays_ns()) +
                          9.5 * static_cast<double>(module.config().bit_ns);
    virtual_ns = static_cast<double>(time.now_ns());
    overhead_ns = (virtual_ns - wire - module_waits) / 256.0;
    benchmark::DoNotOptimize(found);
  }
  state.counters["virtual_ms"] = virtual_ns / 1e6;
  state.counters["connect_ms"] = connect_ns / 1e6;
  state.counters["overhead_us_per_byte"] = overhead_ns / 1e3;
  state.counters["failures"] = static_cast<double>(failures);
}
// Argument: the module's answer delay in microseconds.
BENCHMARK(BM_ConnectAndDownload)->Arg(0)->Arg(300)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
