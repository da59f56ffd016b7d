// Any bytes from the client: the server answers only with well-framed JSON-RPC
// messages and never fails. The first byte chooses how the rest is sent:
// as raw bytes (the framing itself under test), or each line as the body of a
// well-framed message (what the server does with any JSON), after an
// initialize, with a document open, so that the document requests are
// reached.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lsp/server.hh"

namespace {

std::string framed(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// Every message the server wrote is framed exactly and is a JSON-RPC object.
void check(std::string_view wire) {
  while (!wire.empty()) {
    constexpr std::string_view kHeader = "Content-Length: ";
    if (wire.substr(0, kHeader.size()) != kHeader) std::abort();
    const size_t end = wire.find("\r\n\r\n");
    if (end == std::string_view::npos) std::abort();
    const size_t length = std::stoul(std::string(wire.substr(kHeader.size(), end)));
    if (wire.size() < end + 4 + length) std::abort();
    const nlohmann::json m = nlohmann::json::parse(wire.substr(end + 4, length), nullptr, false);
    if (m.is_discarded() || !m.is_object() || m["jsonrpc"] != "2.0") std::abort();
    wire.remove_prefix(end + 4 + length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string wire;
  brimo::lsp::Server server([&](std::string_view bytes) { wire.append(bytes); });
  server.receive(framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"));
  server.receive(framed(
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
      R"({"uri":"f.bas","languageId":"bas","version":1,"text":"loop: HIGH 1\nGOTO loop\n"}}})"));
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    // Fed in two pieces, split where the second byte says.
    const size_t cut = input.empty() ? 0 : uint8_t(input[0]) % input.size();
    server.receive(input.substr(0, cut));
    server.receive(input.substr(cut));
  } else {
    size_t start = 0;
    while (start <= input.size()) {
      size_t end = input.find('\n', start);
      if (end == std::string_view::npos) end = input.size();
      server.receive(framed(input.substr(start, end - start)));
      start = end + 1;
    }
  }
  check(wire);
  return 0;
}
