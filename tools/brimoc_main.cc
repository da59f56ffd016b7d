// brimoc: the command-line front end of the BASIC Brimo compiler.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "brimo_version.hh"
#include "tools/brimoc.hh"
#include "tools/brimoc_output.hh"

namespace {

constexpr const char* kUsage =
    "usage: brimoc COMMAND [ARGS]\n"
    "The BASIC Brimo compiler and simulated module, from the command line.\n"
    "Commands:\n"
    "  build FILE [-o IMAGE] [--format bin|hex]   compile FILE into a program image\n"
    "  dump ...                                    show an image decoded\n"
    "  run ...                                     run a program on the simulated module\n"
    "  lsp [--stdio]                               the language server, for editors\n"
    "Options:\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace brimo::brimoc;
  // Past a file size limit a write fails and is reported, instead of the
  // signal ending brimoc with a file half written.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::puts("brimoc (BASIC Brimo) " BRIMO_VERSION);
    return 0;
  }
  Args rest(argv + 2, argv + argc);
  if (std::strcmp(argv[1], "build") == 0) return build_command(rest);
  if (std::strcmp(argv[1], "dump") == 0) return dump_command(rest);
  if (std::strcmp(argv[1], "run") == 0) return run_command(rest);
  if (std::strcmp(argv[1], "lsp") == 0) return lsp_command(rest);
  std::fprintf(stderr, "brimoc: unknown command '%s'\n%s", shown(argv[1]).c_str(), kUsage);
  return 2;
}
