#pragma once
// The host brimo runs on outside tests: the terminal, POSIX files under DOS
// names, and the module link, on the real printer ports when any can be
// opened and otherwise on the simulated module, paced to the wall clock.
#include <memory>
#include <string>

#include "platform/host.hh"
#include "ports/ppdev_bus.hh"
#include "ports/simulated_bus.hh"
#include "terminal/terminal.hh"

namespace brimo {

struct ModuleLink {
  std::unique_ptr<platform::Bus> bus;
  std::string notice;                        // the banner's line about the link
  ports::SimulatedBus* simulated = nullptr;  // the simulated bus, when that is the one chosen
};

// The real printer ports when at least one /dev/parport device can be opened
// and claimed through `access`, and otherwise the simulated module on printer
// port 1 with surroundings of its own (every pot sweeping, every input low).
ModuleLink choose_module_link(std::unique_ptr<ports::PpdevAccess> access);

class RealHost : public platform::Host {
 public:
  // Takes the locale's character set and installs the signal handlers; the
  // terminal is not touched until full-screen mode begins.
  RealHost();

  platform::Display& display() override { return terminal; }
  platform::Keyboard& keyboard() override { return terminal; }
  platform::System& system() override { return terminal; }
  platform::DosFiles& files() override { return *file_services; }
  platform::Bus& bus() override { return *link.bus; }
  std::string link_notice() override { return link.notice; }
  std::string full_screen_problem() override { return terminal.full_screen_problem(); }
  // The working directory, $HOME, then $TMPDIR or /tmp.
  std::vector<std::string> emergency_directories() override;

  terminal::Terminal terminal;
  std::unique_ptr<platform::DosFiles> file_services;
  ModuleLink link;
};

std::unique_ptr<RealHost> make_real_host();

}  // namespace brimo
