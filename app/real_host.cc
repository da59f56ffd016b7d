#include "app/real_host.hh"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "console/colour_table.hh"
#include "disk/posix_dos_files.hh"
#include "posix/locale.hh"
#include "simulator/module_stepper.hh"
#include "simulator/simulated_module_ports.hh"
#include "terminal/signals.hh"
#include "terminal/terminal_signals.hh"

namespace brimo {

namespace {

terminal::TerminalConfig real_terminal() {
  terminal::TerminalConfig config;
  config.codeset = posix::adopt_locale();
  config.multiplexed = terminal::under_multiplexer(std::getenv("TERM"));
  config.pairs = {attributes_seen_together(kColourSet),
                  own_attributes(kSyntaxColourSet, kSteppingColourSet)};
  terminal::install_signal_handlers();
  return config;
}

}  // namespace

std::function<void()> link_idle(platform::Display& display) {
  return [&display] {
    terminal::check_pending_signal();
    display.update_if_due();
  };
}

ports::SimulatedPorts::WaitHook link_wait(platform::Keyboard& keyboard) {
  return [&keyboard](std::chrono::nanoseconds time) { return keyboard.wait_for_key_for(time); };
}

ModuleLink choose_module_link(std::unique_ptr<ports::PpdevAccess> access,
                              std::function<void()> idle, ports::SimulatedPorts::WaitHook wait) {
  ModuleLink result;
  if (access) {
    auto real = std::make_unique<ports::PpdevPorts>(std::move(access));
    if (real->open_ports() > 0) {
      real->set_idle_hook(std::move(idle));
      result.notice = real->notice();
      result.ports = std::move(real);
      return result;
    }
  }
  auto stepper = std::make_unique<sim::ModuleStepper>();
  sim::ModuleStepper& processor = *stepper;
  auto simulated = sim::make_simulated_module_ports(ports::Pacing::Paced, std::move(stepper));
  simulated->set_idle_hook(std::move(idle));
  simulated->set_wait_hook(std::move(wait));
  result.simulated = simulated.get();
  result.board = std::make_unique<sim::SimulatedBoard>(
      *simulated, sim::simulated_module(*simulated), processor);
  result.notice = sim::simulated_link_notice();
  result.ports = std::move(simulated);
  return result;
}

RealHost::RealHost()
    : terminal(real_terminal()),
      settings_file(disk::settings_directory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))) {
}

std::vector<std::string> RealHost::emergency_directories() {
  std::vector<std::string> directories;
  char here[PATH_MAX];
  if (::getcwd(here, sizeof here)) directories.push_back(here);
  const char* home = std::getenv("HOME");
  if (home && *home) directories.push_back(home);
  const char* tmpdir = std::getenv("TMPDIR");
  directories.push_back(tmpdir && *tmpdir ? tmpdir : "/tmp");
  return directories;
}

std::unique_ptr<RealHost> make_real_host() {
  auto host = std::make_unique<RealHost>();
  // The one place where the files and the module link are chosen.
  auto files = std::make_unique<disk::PosixDosFiles>();
  // A file operation that a signal interrupts acts on it as a key wait does.
  files->set_interrupt_check(terminal::check_pending_signal);
  host->file_services = std::move(files);
  host->link = choose_module_link(ports::make_system_ppdev_access(), link_idle(host->terminal),
                                  link_wait(host->terminal));
  return host;
}

}  // namespace brimo
