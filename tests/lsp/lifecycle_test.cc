// The protocol's life cycle and what the server does with input it cannot
// take: each gets its error, and the conversation goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "conversation.hh"
#include "lsp/stdio_server.hh"

namespace brimo {
namespace {

using testing::Conversation;
using testing::framed;
using testing::json;

using LifeCycle = Conversation;

TEST_F(LifeCycle, InitializeAnnouncesTheCapabilitiesTheServerHas) {
  const json reply = initialize();
  EXPECT_EQ(reply["result"]["serverInfo"]["name"], "brimoc");
  EXPECT_EQ(reply["result"]["capabilities"], json::parse(R"({
      "positionEncoding": "utf-16",
      "textDocumentSync": {"openClose": true, "change": 2},
      "hoverProvider": true,
      "completionProvider": {"resolveProvider": false},
      "semanticTokensProvider": {
        "legend": {
          "tokenTypes": ["keyword", "variable", "number", "function", "macro", "string", "comment"],
          "tokenModifiers": []},
        "full": true}})"));
}

TEST_F(LifeCycle, PositionsCountUtf8OnlyWhereTheClientOffersIt) {
  const struct {
    const char* offered;
    const char* chosen;
  } cases[] = {
      {"null", "utf-16"},
      {R"(["utf-16"])", "utf-16"},
      {R"(["utf-32", "utf-8", "utf-16"])", "utf-8"},
      {R"(["utf-32"])", "utf-16"},
      {R"("utf-8")", "utf-16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered);
    std::string wire;
    lsp::Server s([&](std::string_view b) { wire.append(b); });
    json capabilities = {{"general", {{"positionEncodings", json::parse(c.offered)}}}};
    s.receive(framed(json{{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "initialize"},
                          {"params", {{"capabilities", capabilities}}}}
                         .dump()));
    const json reply = json::parse(wire.substr(wire.find("\r\n\r\n") + 4));
    EXPECT_EQ(reply["result"]["capabilities"]["positionEncoding"], c.chosen);
  }
}

TEST_F(LifeCycle, ShutdownThenExitEndsWithStatusZero) {
  initialize();
  EXPECT_EQ(answer(2, "shutdown")["result"], nullptr);
  // After shutdown requests are refused and notifications dropped.
  EXPECT_EQ(answer(3, "textDocument/hover")["error"]["code"], -32600);
  EXPECT_TRUE(notify("textDocument/didOpen",
                     {{"textDocument",
                       {{"uri", kUri}, {"languageId", "bas"}, {"version", 1}, {"text", "HIGH"}}}})
                  .empty());
  EXPECT_FALSE(server_->finished());
  EXPECT_TRUE(notify("exit").empty());
  EXPECT_TRUE(server_->finished());
  EXPECT_EQ(server_->exit_status(), 0);
}

TEST_F(LifeCycle, ExitWithoutShutdownEndsWithStatusOne) {
  initialize();
  notify("exit");
  EXPECT_TRUE(server_->finished());
  EXPECT_EQ(server_->exit_status(), 1);
}

TEST_F(LifeCycle, BeforeInitializeRequestsAreRefusedAndNotificationsDropped) {
  EXPECT_EQ(answer(5, "textDocument/hover")["error"]["code"], -32002);
  EXPECT_EQ(answer(6, "shutdown")["error"]["code"], -32002);
  EXPECT_TRUE(notify("textDocument/didOpen",
                     {{"textDocument",
                       {{"uri", kUri}, {"languageId", "bas"}, {"version", 1}, {"text", "HIGH"}}}})
                  .empty());
  initialize();
  EXPECT_EQ(answer(7, "initialize")["error"]["code"], -32600);
  EXPECT_FALSE(server_->finished());
}

TEST_F(LifeCycle, UnknownMethodsAreNotFoundAndUnknownNotificationsIgnored) {
  initialize();
  for (const char* method : {"textDocument/definition", "$/unknownRequest", "workspace/symbol"}) {
    SCOPED_TRACE(method);
    const json reply = answer(8, method);
    EXPECT_EQ(reply["error"]["code"], -32601);
  }
  for (const char* method : {"$/cancelRequest", "$/setTrace", "$/anything", "textDocument/didSave",
                             "workspace/didChangeConfiguration"}) {
    SCOPED_TRACE(method);
    EXPECT_TRUE(notify(method, {{"id", 8}}).empty());
  }
  // A response from the client needs nothing back.
  EXPECT_TRUE(send({{"jsonrpc", "2.0"}, {"id", 40}, {"result", nullptr}}).empty());
}

// Bad input, then a request that shows the server has found its feet: each
// case gets the errors listed (their id null where the message had none to
// take), then the probe's answer.
TEST_F(LifeCycle, BadInputGetsAnErrorAndTheServerGoesOn) {
  const std::string probe_body = R"({"jsonrpc":"2.0","id":9,"method":"probe"})";
  const std::string probe = framed(probe_body);
  const std::string good = R"({"jsonrpc":"2.0","id":5,"method":"x"})";
  const struct {
    const char* what;
    std::string bytes;
    std::vector<int> codes;
    json id;
  } cases[] = {
      {"malformed JSON", framed("{\"jsonrpc\": \"2.0\", \"id\": 3,"), {-32700}, nullptr},
      {"nesting too deep",
       framed(std::string(100000, '[') + std::string(100000, ']')),
       {-32600},
       nullptr},
      {"a batch", framed("[" + good + "]"), {-32600}, nullptr},
      {"an old version", framed(R"({"jsonrpc":"1.0","id":3,"method":"x"})"), {-32600}, 3},
      {"no version", framed(R"({"id":3,"method":"x"})"), {-32600}, 3},
      {"an object for an id",
       framed(R"({"jsonrpc":"2.0","id":{},"method":"x"})"),
       {-32600},
       nullptr},
      {"a number for a method", framed(R"({"jsonrpc":"2.0","id":4,"method":5})"), {-32600}, 4},
      {"params neither object nor array",
       framed(R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":3})"),
       {-32600},
       4},
      {"params of the wrong shape",
       framed(
           R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{"textDocument":5}})"),
       {-32602},
       4},
      {"a negative position",
       framed(
           R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{"textDocument":{"uri":"u"},"position":{"line":-1,"character":0}}})"),
       {-32602},
       4},
      {"no Content-Length",
       "Content-Type: application/vscode-jsonrpc\r\n\r\n" + good,
       {-32700},
       nullptr},
      {"a Content-Length not a number", "Content-Length: 4x\r\n\r\n" + good, {-32700}, nullptr},
      {"a message over the bound",
       "Content-Length: 2000000\r\n\r\n" + std::string(2000000, '['),
       {-32700},
       nullptr},
      {"bytes where a header belongs", "hello there\r\n", {-32700}, nullptr},
      {"a header block without end", "X-Padding: " + std::string(5000, 'x'), {-32700}, nullptr},
      {"a Content-Length too short",
       "Content-Length: 10\r\n\r\n" + good,
       {-32700, -32700},
       nullptr},
      // The body takes in the probe's header: the probe is read from there.
      {"a Content-Length too long",
       "Content-Length: " + std::to_string(good.size() + 30) + "\r\n\r\n" + good,
       {-32700},
       nullptr},
  };
  initialize();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<json> got = raw(c.bytes + probe);
    ASSERT_EQ(got.size(), c.codes.size() + 1);
    for (size_t i = 0; i < c.codes.size(); ++i) {
      EXPECT_EQ(got[i]["error"]["code"], c.codes[i]);
      EXPECT_FALSE(got[i]["error"]["message"].get<std::string>().empty());
    }
    EXPECT_EQ(got[0]["id"], c.id);
    EXPECT_EQ(got.back()["id"], 9);
    EXPECT_EQ(got.back()["error"]["code"], -32601);
  }
}

TEST_F(LifeCycle, MessagesSplitAnywhereAreReadWhole) {
  initialize();
  const std::string two = framed(R"({"jsonrpc":"2.0","id":11,"method":"a"})") + "\r\n" +
                          framed(R"({"jsonrpc":"2.0","id":12,"method":"b"})");
  for (size_t cut = 1; cut < two.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::vector<json> got = raw(two.substr(0, cut));
    for (json& j : raw(two.substr(cut))) got.push_back(j);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["id"], 11);
    EXPECT_EQ(got[1]["id"], 12);
  }
}

TEST_F(LifeCycle, ADocumentNeverOpenedGetsAnError) {
  initialize();
  const json reply = answer(4, "textDocument/hover",
                            {{"textDocument", {{"uri", "file:///never.bas"}}},
                             {"position", {{"line", 0}, {"character", 0}}}});
  EXPECT_EQ(reply["error"]["code"], -32803);
  EXPECT_NE(reply["error"]["message"].get<std::string>().find("file:///never.bas"),
            std::string::npos);
  // A notification cannot be answered: the client's log hears of it.
  for (const char* method : {"textDocument/didChange", "textDocument/didClose"}) {
    SCOPED_TRACE(method);
    const std::vector<json> got =
        notify(method, {{"textDocument", {{"uri", "file:///never.bas"}, {"version", 2}}},
                        {"contentChanges", json::array()}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["method"], "window/logMessage");
    EXPECT_EQ(got[0]["params"]["type"], 1);
  }
}

// Over real descriptors: the status follows the protocol, and an input that
// ends without exit ends the server too.
TEST(StdioServer, EndsWithTheStatusTheProtocolGives) {
  const std::string init = framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  const std::string shutdown = framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  const std::string exit = framed(R"({"jsonrpc":"2.0","method":"exit"})");
  const struct {
    std::string input;
    int status;
    size_t answers;
  } cases[] = {
      {init + shutdown + exit, 0, 2}, {init + exit, 1, 1}, {init, 1, 1},
      {init + shutdown, 0, 2},        {"", 1, 0},
  };
  for (const auto& c : cases) {
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    std::thread client([&] {
      ASSERT_EQ(::write(in[1], c.input.data(), c.input.size()), ssize_t(c.input.size()));
      ::close(in[1]);
    });
    const int status = lsp::serve(in[0], out[1]);
    client.join();
    ::close(in[0]);
    ::close(out[1]);
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    ::close(out[0]);
    EXPECT_EQ(status, c.status);
    size_t answers = 0;
    for (size_t at = 0; (at = said.find("Content-Length:", at)) != std::string::npos; ++at)
      ++answers;
    EXPECT_EQ(answers, c.answers);
  }
}

}  // namespace
}  // namespace brimo
