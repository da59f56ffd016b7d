#include "platform/real_machine.hh"

#include "platform/null_devices.hh"
#include "platform/posix_dos_files.hh"
#include "platform/terminal_signals.hh"

namespace brimo::platform {

namespace {

TerminalConfig real_terminal() {
  TerminalConfig config;
  config.codeset = adopt_locale();
  install_signal_handlers();
  return config;
}

}  // namespace

RealMachine::RealMachine() : terminal(real_terminal()) {}

std::unique_ptr<RealMachine> make_real_machine() {
  auto machine = std::make_unique<RealMachine>();
  // The one place where the files and the bus are chosen.
  machine->file_services = std::make_unique<PosixDosFiles>();
  machine->io_bus = std::make_unique<NoBus>();
  return machine;
}

}  // namespace brimo::platform
