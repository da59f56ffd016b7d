#pragma once
// A conversation with the language server as a client has it: framed
// messages in, the framed messages it sends back out, parsed.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/server.hh"

namespace brimo::testing {

using json = nlohmann::json;

inline std::string framed(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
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
