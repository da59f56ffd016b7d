// Any bytes from the client: the server answers only with well-framed JSON-RPC
// messages and never fails. The first byte chooses how the rest is sent:
// as raw bytes (the framing itself under test), each line as the body of a
// well-framed message (what the server does with any JSON), after an
// initialize, with a document open, so that the document requests are
// reached; or as the text of a document, about which every request is asked
// at positions that its own bytes give, a rename to a name cut from it.
#include <algorithm>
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

// The input as a document's text (made valid UTF-8, as the protocol's text
// is), and every request about it.
void ask_about(brimo::lsp::Server& server, std::string_view input) {
  using nlohmann::json;
  const std::string text =
      json(std::string(input)).dump(-1, ' ', false, json::error_handler_t::replace);
  server.receive(framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{)"
                        R"("textDocument":{"uri":"t.bas","languageId":"bas","version":1,"text":)" +
                        text + "}}}"));
  static const char* const kMethods[] = {
      "textDocument/hover",      "textDocument/completion",    "textDocument/definition",
      "textDocument/references", "textDocument/prepareRename", "textDocument/rename",
  };
  const size_t n = std::min<size_t>(input.size(), 3);
  for (size_t i = 0; i < n; ++i) {
    const int line = uint8_t(input[i]) >> 5;
    const int character = uint8_t(input[i]) & 31;
    const json params = {{"textDocument", {{"uri", "t.bas"}}},
                         {"position", {{"line", line}, {"character", character}}},
                         {"context", {{"includeDeclaration", (i & 1) != 0}}},
                         {"newName", std::string(input.substr(i, 6))}};
    // Hover and completion (the dearest) at the first position only.
    for (const char* method : kMethods)
      if (i == 0 || (method != kMethods[0] && method != kMethods[1]))
        server.receive(
            framed(json{{"jsonrpc", "2.0"}, {"id", 2}, {"method", method}, {"params", params}}.dump(
                -1, ' ', false, json::error_handler_t::replace)));
  }
  for (const char* method : {"textDocument/documentSymbol", "textDocument/semanticTokens/full"})
    server.receive(framed(json{{"jsonrpc", "2.0"},
                               {"id", 3},
                               {"method", method},
                               {"params", {{"textDocument", {{"uri", "t.bas"}}}}}}
                              .dump()));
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
  if (data[0] & 2) {
    ask_about(server, input);
  } else if (data[0] & 1) {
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
