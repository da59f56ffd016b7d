/*
 * Attaches a wire-level module, which takes over the processor, to a fresh set of simulated ports
 * and later fetches it back by slot.
 */
#include "simulator/simulated_module_ports.hh"

namespace brimo::sim {

std::string simulated_link_notice() {
  return "simulated module on printer port 1 (LPT1)";
}

std::unique_ptr<ports::SimulatedPorts> make_simulated_module_ports(
    ports::Pacing pacing, std::unique_ptr<Processor> processor, WireModuleConfig config) {
  auto result = std::make_unique<ports::SimulatedPorts>(pacing);
  result->attach<WireModule>(kSimulatedModuleSlot, kSimulatedModuleBase, config,
                             std::move(processor));
  return result;
}

WireModule& simulated_module(ports::SimulatedPorts& ports) {
  // Nothing checks the device's type here, so the ports must have a WireModule in slot 0.
  return *static_cast<WireModule*>(ports.device(kSimulatedModuleSlot));
}

}  // namespace brimo::sim
