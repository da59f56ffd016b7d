#pragma once
// The host brimo runs on outside tests: the terminal, POSIX files under DOS
// names, and the module link, on the real printer ports when any can be
// opened and otherwise on the simulated module, paced to the wall clock.
#include <functional>
#include <memory>
#include <string>

#include "disk/settings_file.hh"
#include "platform/host.hh"
#include "ports/ppdev_port.hh"
#include "ports/simulated_port.hh"
#include "simulator/simulated_board.hh"
#include "terminal/terminal.hh"

namespace brimo {

struct ModuleLink {
  std::unique_ptr<platform::PrinterPorts> ports;
  std::string notice;                          // the banner's line about the link
  ports::SimulatedPorts* simulated = nullptr;  // the simulated ports, when they are the ones chosen
  // The simulated module as a board, which also runs it on while brimo
  // waits for keys; none for real ports.
  std::unique_ptr<sim::SimulatedBoard> board;
};

// What the link does while it waits, on either kind of port: brings the
// display up to date when due, and ends the program (SignalExit) when a
// signal has asked for that.
std::function<void()> link_idle(platform::Display& display);

// How the simulated link waits between transfers while the module is quiet:
// the keyboard's timed wait, which shows the screen, acts on signals and
// ends early for a key.
ports::SimulatedPorts::WaitHook link_wait(platform::Keyboard& keyboard);

// The real printer ports when at least one /dev/parport device can be opened
// and claimed through `access`, and otherwise the simulated module on printer
// port 1 with surroundings of its own (every pot sweeping, every input low),
// paced to the wall clock and shown as a board. `idle` is what the link does
// while it waits, and `wait` how the simulated link waits between transfers.
ModuleLink choose_module_link(std::unique_ptr<ports::PpdevAccess> access,
                              std::function<void()> idle,
                              ports::SimulatedPorts::WaitHook wait = {});

class RealHost : public platform::Host {
 public:
  // Takes the locale's character set and installs the signal handlers; the
  // terminal is not touched until full-screen mode begins.
  RealHost();

  platform::Display& display() override { return terminal; }
  platform::Keyboard& keyboard() override { return terminal; }
  platform::System& system() override { return terminal; }
  platform::DosFiles& files() override { return *file_services; }
  platform::PrinterPorts& printer_ports() override { return *link.ports; }
  std::string link_notice() override { return link.notice; }
  platform::ModuleBoard* module_board() override { return link.board.get(); }
  platform::Background* background() override { return link.board.get(); }
  std::string full_screen_problem() override { return terminal.full_screen_problem(); }
  // The working directory, $HOME, then $TMPDIR or /tmp.
  std::vector<std::string> emergency_directories() override;
  // The settings file under $XDG_CONFIG_HOME or ~/.config.
  platform::SettingsStore& settings() override { return settings_file; }

  terminal::Terminal terminal;
  disk::SettingsFile settings_file;
  std::unique_ptr<platform::DosFiles> file_services;
  ModuleLink link;
};

std::unique_ptr<RealHost> make_real_host();

}  // namespace brimo
