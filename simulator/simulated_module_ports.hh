#pragma once
// The printer ports of a PC with the simulated module on printer port 1
// (LPT1, base 0x378) and the other three slots empty: what brimo runs on
// when there is no real printer port to use.
#include <memory>
#include <string>

#include "ports/simulated_port.hh"
#include "simulator/processor.hh"
#include "simulator/wire_module.hh"

namespace brimo::sim {

inline constexpr int kSimulatedModuleSlot = 0;  // printer port 1
inline constexpr uint16_t kSimulatedModuleBase = 0x378;

// The banner's notice for this link.
std::string simulated_link_notice();

std::unique_ptr<ports::SimulatedPorts> make_simulated_module_ports(
    ports::Pacing pacing, std::unique_ptr<Processor> processor, WireModuleConfig config = {});

// The module on such ports.
WireModule& simulated_module(ports::SimulatedPorts& ports);

}  // namespace brimo::sim
