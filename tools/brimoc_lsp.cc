// brimoc lsp: the language server, speaking the Language Server Protocol on
// standard input and output for an editor that starts it.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "lsp/stdio_server.hh"
#include "tools/brimoc.hh"
#include "tools/brimoc_output.hh"

namespace brimo::brimoc {

namespace {

constexpr const char* kLspUsage =
    "usage: brimoc lsp [--stdio]\n"
    "Speaks the Language Server Protocol on standard input and output, for an\n"
    "editor that starts it: diagnostics, hover, completion and semantic tokens\n"
    "for BASIC sources. Exit status 0 after the editor's shutdown, else 1.\n"
    "  --stdio   the channel (the only one; taken for editors that name it)\n";

}  // namespace

int lsp_command(const Args& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kLspUsage, stdout);
      return 0;
    }
    if (a != "--stdio") {
      std::fprintf(stderr, "brimoc lsp: unknown argument '%s'\n%s", shown(a).c_str(), kLspUsage);
      return 2;
    }
  }
  // A client that goes away mid-answer ends the server through a failed
  // write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return lsp::serve(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace brimo::brimoc
