// brimoc: the command-line front end of the BASIC Brimo compiler.
#include <cstdio>
#include <cstring>

#include "tools/brimoc.hh"

int main(int argc, char** argv) {
  using namespace brimo::brimoc;
  if (argc < 2) {
    std::fprintf(stderr, "usage: brimoc build|dump|run FILE ...\n");
    return 2;
  }
  Args rest(argv + 2, argv + argc);
  if (std::strcmp(argv[1], "build") == 0) return build_command(rest);
  if (std::strcmp(argv[1], "dump") == 0) return dump_command(rest);
  if (std::strcmp(argv[1], "run") == 0) return run_command(rest);
  std::fprintf(stderr, "brimoc: unknown command '%s'\n", argv[1]);
  return 2;
}
