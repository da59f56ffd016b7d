/*
 * Builds a simulated bus holding one wire-level module and finds that module again through the
 * same slot constant, so building and lookup must agree on the slot.
 */
#include "simulator/simulated_module_bus.hh"

namespace brimo::sim {

std::string simulated_link_notice() {
  return "simulated module on printer port 1 (LPT1)";
}

std::unique_ptr<ports::SimulatedBus> make_simulated_module_bus(ports::Pacing pacing,
                                                               std::unique_ptr<Processor> processor,
                                                               WireModuleConfig config) {
  auto bus = std::make_unique<ports::SimulatedBus>(pacing);
  bus->attach<WireModule>(kSimulatedModuleSlot, kSimulatedModuleBase, config, std::move(processor));
  return bus;
}

WireModule& simulated_module(ports::SimulatedBus& bus) {
  // The cast is unchecked: it holds for a bus built above, whose slot 0 carries a WireModule.
  return *static_cast<WireModule*>(bus.device(kSimulatedModuleSlot));
}

}  // namespace brimo::sim
