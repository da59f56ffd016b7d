#pragma once
// The bus of a PC with the simulated module on printer port 1 (LPT1, base
// 0x378) and the other three slots empty: what brimo runs on when there is no
// real printer port to use.
#include <memory>
#include <string>

#include "ports/simulated_bus.hh"
#include "simulator/processor.hh"
#include "simulator/wire_module.hh"

namespace brimo::sim {

inline constexpr int kSimulatedModuleSlot = 0;  // printer port 1
inline constexpr uint16_t kSimulatedModuleBase = 0x378;

// The banner's notice for this link.
std::string simulated_link_notice();

std::unique_ptr<ports::SimulatedBus> make_simulated_module_bus(ports::Pacing pacing,
                                                               std::unique_ptr<Processor> processor,
                                                               WireModuleConfig config = {});

// The module on such a bus.
WireModule& simulated_module(ports::SimulatedBus& bus);

}  // namespace brimo::sim
