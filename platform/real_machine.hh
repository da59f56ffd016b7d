#pragma once
// The machine brimo runs on outside tests: the terminal, POSIX files under DOS
// names, and the module link.
#include <memory>

#include "platform/machine.hh"

namespace brimo::platform {

std::unique_ptr<Machine> make_real_machine();

}  // namespace brimo::platform
