// Placeholder until the image decoder lands.
#include <cstdio>

#include "tools/brimoc.hh"

namespace brimo::brimoc {

int dump_command(const Args&) {
  std::fprintf(stderr, "brimoc: dump is not available yet\n");
  return 2;
}

}  // namespace brimo::brimoc
