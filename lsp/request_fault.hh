#pragma once
// The errors the server answers a request with: JSON-RPC's and the
// protocol's codes, and the fault that any part of the server throws when a
// request cannot be served, its message for the user to read.
#include <string>

namespace brimo::lsp {

namespace error_code {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
// A well-formed request that cannot be served.
inline constexpr int kRequestFailed = -32803;
}  // namespace error_code

struct RequestFault {
  int code;
  std::string message;
};

}  // namespace brimo::lsp
