#pragma once
// The language server over two file descriptors: the client's messages come
// in on one, the server's go out on the other.
namespace brimo::lsp {

// Serves until the exit notification or the end of the input; returns the
// exit status (0 after a shutdown, else 1).
int serve(int in_fd, int out_fd);

}  // namespace brimo::lsp
