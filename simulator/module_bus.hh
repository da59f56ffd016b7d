#pragma once
// The bus brimo talks to the module through: the real printer ports when at
// least one /dev/parport device can be opened and claimed, and otherwise the
// simulated module on printer port 1, paced to the wall clock.
#include <memory>
#include <string>

#include "platform/bus.hh"
#include "platform/ppdev_bus.hh"
#include "platform/simulated_bus.hh"
#include "simulator/module_machine.hh"

namespace brimo::sim {

struct ModuleBus {
  std::unique_ptr<platform::Bus> bus;
  std::string notice;                           // the banner's line about the link
  platform::SimulatedBus* simulated = nullptr;  // the simulated bus, when that is the one chosen
};

ModuleBus make_module_bus(
    std::unique_ptr<ModuleMachine> machine,
    std::unique_ptr<platform::PpdevAccess> access = platform::make_system_ppdev_access());

}  // namespace brimo::sim
