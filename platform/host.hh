#pragma once
// The host: everything the program runs on, as one object that main builds and hands to
// the program: the display, the keyboard, the system, the file services,
// the printer ports with the module link and the place for the settings.
#include <memory>
#include <string>
#include <vector>

#include "platform/background.hh"
#include "platform/display.hh"
#include "platform/dos_files.hh"
#include "platform/keyboard.hh"
#include "platform/module_board.hh"
#include "platform/printer_ports.hh"
#include "platform/settings_store.hh"
#include "platform/system.hh"

namespace brimo::platform {

class Host {
 public:
  virtual ~Host() = default;
  virtual Display& display() = 0;
  virtual Keyboard& keyboard() = 0;
  virtual System& system() = 0;
  virtual DosFiles& files() = 0;
  virtual PrinterPorts& printer_ports() = 0;
  // The banner's line about the module link in use.
  virtual std::string link_notice() = 0;
  // The module as a board on the desk, when the link is to a simulated one
  // (a real module's pins are not visible to the PC).
  virtual ModuleBoard* module_board() { return nullptr; }
  // What goes on while the program waits for keys (the simulated module
  // runs on), if anything.
  virtual Background* background() { return nullptr; }
  // Why the program cannot take over the screen (not a terminal, too small),
  // or empty when it can.
  virtual std::string full_screen_problem() { return {}; }
  // The host's directories where unsaved text may go when it cannot go
  // beside its file, in the order they are tried.
  virtual std::vector<std::string> emergency_directories() { return {}; }
  // Where the settings are kept between runs; by default nowhere.
  virtual SettingsStore& settings() {
    static NoSettings none;
    return none;
  }
};

}  // namespace brimo::platform
