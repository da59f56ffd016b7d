// Placeholder until the simulated module runs programs.
#include <cstdio>

#include "tools/brimoc.hh"

namespace brimo::brimoc {

int run_command(const Args&) {
  std::fprintf(stderr, "brimoc: run is not available yet\n");
  return 2;
}

}  // namespace brimo::brimoc
