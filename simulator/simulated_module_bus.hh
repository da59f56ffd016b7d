#pragma once
// The bus of a PC with the simulated module on printer port 1 (LPT1, base
// 0x378) and the other three slots empty: what brimo runs on when there is no
// real printer port to use.
#include <memory>
#include <string>

#include "platform/simulated_bus.hh"
#include "simulator/module_machine.hh"
#include "simulator/wire_module.hh"

namespace brimo::sim {

inline constexpr int kSimulatedModuleSlot = 0;  // printer port 1
inline constexpr uint16_t kSimulatedModuleBase = 0x378;

// The banner's notice for this link.
std::string simulated_link_notice();

std::unique_ptr<platform::SimulatedBus> make_simulated_module_bus(
    platform::Pacing pacing, std::unique_ptr<ModuleMachine> machine, WireModuleConfig config = {});

// The module on such a bus.
WireModule& simulated_module(platform::SimulatedBus& bus);

}  // namespace brimo::sim
