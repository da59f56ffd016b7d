#include "lsp/stdio_server.hh"

#include <unistd.h>

#include <cerrno>

#include "lsp/server.hh"
#include "posix/write_all.hh"

namespace brimo::lsp {

int serve(int in_fd, int out_fd) {
  bool output_lost = false;
  Server server([&](std::string_view bytes) {
    if (!output_lost && posix::write_all(out_fd, bytes.data(), bytes.size()) != 0)
      output_lost = true;
  });
  char chunk[65536];
  while (!server.finished() && !output_lost) {
    const ssize_t n = ::read(in_fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      server.end_of_input();
      break;
    }
    server.receive(std::string_view(chunk, size_t(n)));
  }
  return output_lost ? 1 : server.exit_status();
}

}  // namespace brimo::lsp
