#pragma once
// The machine brimo runs on outside tests: the terminal, POSIX files under DOS
// names, and the module link.
#include <memory>
#include <string>

#include "platform/machine.hh"
#include "platform/terminal.hh"

namespace brimo::platform {

class RealMachine : public Machine {
 public:
  // Takes the locale's character set and installs the signal handlers; the
  // terminal is not touched until full-screen mode begins.
  RealMachine();

  Display& display() override { return terminal; }
  Keyboard& keyboard() override { return terminal; }
  System& system() override { return terminal; }
  DosFiles& files() override { return *file_services; }
  Bus& bus() override { return *io_bus; }
  std::string link_notice() override { return notice; }
  std::string full_screen_problem() override { return terminal.full_screen_problem(); }

  // For long work without key waits (the link's busy loops): shows changed
  // cells within 30 ms when called at least every 10 ms.
  void refresh_display_if_due() { terminal.refresh_if_due(); }

  Terminal terminal;
  // Plugged in by make_real_machine.
  std::unique_ptr<DosFiles> file_services;
  std::unique_ptr<Bus> io_bus;
  std::string notice = "no module link";
};

std::unique_ptr<RealMachine> make_real_machine();

}  // namespace brimo::platform
