#pragma once
// The machine brimo runs on: the real terminal and POSIX files, and the module
// link on the real printer ports when any can be opened, otherwise on the
// simulated module, paced to the wall clock.
#include <memory>

#include "platform/real_machine.hh"

namespace brimo {

std::unique_ptr<platform::RealMachine> make_brimo_machine();

}  // namespace brimo
