// Placeholder until the compiler lands.
#include <cstdio>

#include "tools/brimoc.hh"

namespace brimo::brimoc {

int build_command(const Args&) {
  std::fprintf(stderr, "brimoc: build is not available yet\n");
  return 2;
}

}  // namespace brimo::brimoc
