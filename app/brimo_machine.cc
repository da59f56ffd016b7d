#include "app/brimo_machine.hh"

#include "simulator/module_bus.hh"
#include "simulator/program_machine.hh"

namespace brimo {

std::unique_ptr<platform::RealMachine> make_brimo_machine() {
  auto machine = platform::make_real_machine();
  // The simulated module's surroundings are its own: every pot sweeping, so
  // the Pot tool's figures move, and every input low.
  sim::ModuleBus link = sim::make_module_bus(std::make_unique<sim::ProgramMachine>());
  if (link.simulated) {
    // The link's busy loops run without key waits: keep the screen current.
    platform::RealMachine* shown = machine.get();
    link.simulated->set_idle_hook([shown] { shown->refresh_display_if_due(); });
  }
  machine->io_bus = std::move(link.bus);
  machine->notice = link.notice;
  return machine;
}

}  // namespace brimo
