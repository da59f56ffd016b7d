#include "simulator/simulated_module_bus.hh"

namespace brimo::sim {

std::string simulated_link_notice() {
  return "simulated module on printer port 1 (LPT1)";
}

std::unique_ptr<platform::SimulatedBus> make_simulated_module_bus(
    platform::Pacing pacing, std::unique_ptr<ModuleMachine> machine, WireModuleConfig config) {
  auto bus = std::make_unique<platform::SimulatedBus>(pacing);
  bus->attach<WireModule>(kSimulatedModuleSlot, kSimulatedModuleBase, config, std::move(machine));
  return bus;
}

WireModule& simulated_module(platform::SimulatedBus& bus) {
  return *static_cast<WireModule*>(bus.device(kSimulatedModuleSlot));
}

}  // namespace brimo::sim
