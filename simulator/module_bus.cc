/*
 * Picks the link to the module, dropping the simulated machine when a real port opens and
 * otherwise handing it to the simulated bus.
 */
#include "simulator/module_bus.hh"

#include "simulator/simulated_module_bus.hh"

namespace brimo::sim {

ModuleBus make_module_bus(std::unique_ptr<ModuleMachine> machine,
                          std::unique_ptr<platform::PpdevAccess> access) {
  ModuleBus result;
  if (access) {
    auto real = std::make_unique<platform::PpdevBus>(std::move(access));
    if (real->open_ports() > 0) {
      result.notice = real->notice();
      result.bus = std::move(real);
      return result;
    }
  }
  auto simulated = make_simulated_module_bus(platform::Pacing::Paced, std::move(machine));
  // Taken before the move; result.bus owns the object, so this pointer is valid only while that
  // bus lives.
  result.simulated = simulated.get();
  result.notice = simulated_link_notice();
  result.bus = std::move(simulated);
  return result;
}

}  // namespace brimo::sim
