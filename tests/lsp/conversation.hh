#pragma once
// A conversation with the language server as a client has it: framed
// messages in, the framed messages it sends back out, parsed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lsp/server.hh"
#include "lsp/stdio_server.hh"

namespace brimo::testing {

using json = nlohmann::json;

inline std::string framed(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// Whether a list of completion items holds one of the label.
inline bool has(const json& items, std::string_view label) {
  for (const json& i : items)
    if (i["label"] == label) return true;
  return false;
}

// The server on real pipes, the input written to it whole and closed; what
// it wrote, and its exit status.
inline std::string serve_over_pipes(const std::string& input, int& status) {
  int in[2], out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  std::thread client([&] {
    for (size_t at = 0; at < input.size();) {
      const ssize_t n = ::write(in[1], input.data() + at, input.size() - at);
      if (n <= 0) break;
      at += size_t(n);
    }
    ::close(in[1]);
  });
  std::string said;
  std::thread reader([&] {
    char buf[65536];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
  });
  status = lsp::serve(in[0], out[1]);
  ::close(out[1]);
  client.join();
  reader.join();
  ::close(in[0]);
  ::close(out[0]);
  return said;
}

class Conversation : public ::testing::Test {
 protected:
  // Raw bytes in; every message the server wrote since, parsed. Each must
  // be framed exactly: its Content-Length, an empty line and the body.
  std::vector<json> raw(std::string_view bytes) {
    wire_.clear();
    server_->receive(bytes);
    std::vector<json> messages;
    std::string_view rest = wire_;
    while (!rest.empty()) {
      constexpr std::string_view kHeader = "Content-Length: ";
      EXPECT_EQ(rest.substr(0, kHeader.size()), kHeader) << rest;
      const size_t end = rest.find("\r\n\r\n");
      if (rest.substr(0, kHeader.size()) != kHeader || end == std::string_view::npos) break;
      const size_t length = std::stoul(std::string(rest.substr(kHeader.size(), end)));
      const std::string_view body = rest.substr(end + 4, length);
      EXPECT_EQ(body.size(), length);
      messages.push_back(json::parse(body));
      rest.remove_prefix(end + 4 + body.size());
    }
    return messages;
  }
  std::vector<json> send(const json& message) { return raw(framed(message.dump())); }

  std::vector<json> request(int id, std::string_view method, json params = json::object()) {
    return send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  }
  std::vector<json> notify(std::string_view method, json params = json::object()) {
    return send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  // The one answer to a request.
  json answer(int id, std::string_view method, json params = json::object()) {
    const std::vector<json> got = request(id, method, std::move(params));
    EXPECT_EQ(got.size(), 1u);
    if (got.size() != 1) return {};
    EXPECT_EQ(got[0]["id"], id);
    return got[0];
  }

  json initialize(json capabilities = json::object()) {
    json reply = answer(1, "initialize", {{"processId", nullptr}, {"capabilities", capabilities}});
    notify("initialized");
    return reply;
  }
  // The diagnostics published for a didOpen or didChange.
  json published(const std::vector<json>& got) {
    EXPECT_EQ(got.size(), 1u);
    if (got.size() != 1) return {};
    EXPECT_EQ(got[0]["method"], "textDocument/publishDiagnostics");
    return got[0]["params"];
  }
  json open(std::string_view text, std::string_view uri = kUri) {
    return published(notify(
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "bas"}, {"version", 1}, {"text", text}}}}));
  }
  json change(json changes, int version = 2) {
    return published(
        notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", version}}},
                                          {"contentChanges", std::move(changes)}}));
  }
  static json at(int line, int character) { return {{"line", line}, {"character", character}}; }
  static json range(int l0, int c0, int l1, int c1) {
    return {{"start", at(l0, c0)}, {"end", at(l1, c1)}};
  }
  static json document(std::string_view uri = kUri) { return {{"uri", uri}}; }

  // A new server, as a new session would start one.
  void restart() { server_ = std::make_unique<lsp::Server>(output()); }

  static constexpr std::string_view kUri = "file:///work/blink.bas";
  std::string wire_;
  std::unique_ptr<lsp::Server> server_ = std::make_unique<lsp::Server>(output());

 private:
  lsp::Server::Output output() {
    return [this](std::string_view bytes) { wire_.append(bytes); };
  }
};

}  // namespace brimo::testing
