// A whole session over real pipes, as an editor holds one: initialize, open
// a source with an error and a warning, ask about its names, rename one
// (and be refused once), fix the text, shut down and exit; the server's
// messages come back in order and it ends with status 0.
#include <gtest/gtest.h>

#include "conversation.hh"

namespace brimo {
namespace {

using testing::framed;
using testing::json;

constexpr const char* kUri = "file:///work/count.bas";

json request(int id, const char* method, json params) {
  params["textDocument"] = {{"uri", kUri}};
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}
json at(int line, int character) {
  return {{"line", line}, {"character", character}};
}
json range(int l0, int c0, int l1, int c1) {
  return {{"start", at(l0, c0)}, {"end", at(l1, c1)}};
}

// Runs the server on pipes with the messages as its input; its messages,
// parsed, and its exit status.
std::vector<json> serve_session(const std::vector<json>& messages, int& status) {
  std::string input;
  for (const json& m : messages) input += framed(m.dump());
  const std::string said = testing::serve_over_pipes(input, status);
  std::vector<json> got;
  for (size_t at = 0; at < said.size();) {
    const size_t end = said.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    const size_t length = std::stoul(said.substr(at + 16, end - at - 16));
    got.push_back(json::parse(said.substr(end + 4, length)));
    at = end + 4 + length;
  }
  return got;
}

TEST(Session, AnEditorsWholeSessionOverPipes) {
  const json capabilities = json::parse(R"({"textDocument": {
      "publishDiagnostics": {"relatedInformation": true},
      "documentSymbol": {"hierarchicalDocumentSymbolSupport": true},
      "rename": {"prepareSupport": true},
      "hover": {"contentFormat": ["markdown"]}}})");
  const std::string text =
      "SYMBOL count = B2\n"
      "loop: count = count + 1 : HIGH 9\n"
      "  IF count < 10 THEN lop\n"
      "  GOTO loop\n";
  const std::vector<json> messages = {
      {{"jsonrpc", "2.0"},
       {"id", 1},
       {"method", "initialize"},
       {"params", {{"processId", nullptr}, {"capabilities", capabilities}}}},
      {{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}},
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params",
        {{"textDocument",
          {{"uri", kUri}, {"languageId", "bas"}, {"version", 1}, {"text", text}}}}}},
      request(2, "textDocument/hover", {{"position", at(2, 6)}}),
      request(3, "textDocument/definition", {{"position", at(3, 8)}}),
      request(4, "textDocument/references",
              {{"position", at(0, 8)}, {"context", {{"includeDeclaration", false}}}}),
      request(5, "textDocument/prepareRename", {{"position", at(1, 2)}}),
      request(6, "textDocument/rename", {{"position", at(1, 2)}, {"newName", "again"}}),
      request(7, "textDocument/rename", {{"position", at(0, 8)}, {"newName", "loop"}}),
      request(8, "textDocument/documentSymbol", json::object()),
      request(9, "textDocument/completion", {{"position", at(2, 21)}}),
      // The fix: the label spelled right, a pin the module has.
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didChange"},
       {"params",
        {{"textDocument", {{"uri", kUri}, {"version", 2}}},
         {"contentChanges",
          {{{"range", range(2, 21, 2, 24)}, {"text", "loop"}},
           {{"range", range(1, 31, 1, 32)}, {"text", "1"}}}}}}},
      {{"jsonrpc", "2.0"}, {"id", 10}, {"method", "shutdown"}},
      {{"jsonrpc", "2.0"}, {"method", "exit"}},
  };
  int status = -1;
  const std::vector<json> got = serve_session(messages, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(got.size(), 12u);
  for (int i : {0, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
    const int id = i == 0 ? 1 : i == 11 ? 10 : i;
    EXPECT_EQ(got[size_t(i)]["id"], id) << got[size_t(i)];
  }
  EXPECT_EQ(got[0]["result"]["capabilities"]["renameProvider"], json({{"prepareProvider", true}}));

  const json& opened = got[1]["params"];
  EXPECT_EQ(opened["uri"], kUri);
  EXPECT_EQ(opened["diagnostics"], json::parse(R"([
      {"range": {"start": {"line": 2, "character": 21}, "end": {"line": 2, "character": 24}},
       "severity": 1, "source": "brimo", "code": "unknown-symbol", "message": "Unknown symbol"},
      {"range": {"start": {"line": 1, "character": 31}, "end": {"line": 1, "character": 32}},
       "severity": 2, "source": "brimo", "code": "pin-range",
       "message": "Pin 9 does not exist: the pins are 0 to 7, and the module takes 9 as pin 1"}])"));

  EXPECT_EQ(got[2]["result"]["contents"]["value"],
            "```\nCOUNT: byte variable B2\n```\nDefined on line 1; used 3 times.\n\nByte "
            "variable: the low byte of W1.");
  EXPECT_EQ(got[3]["result"], json({{"uri", kUri}, {"range", range(1, 0, 1, 4)}}));
  EXPECT_EQ(got[4]["result"], json({{{"uri", kUri}, {"range", range(1, 6, 1, 11)}},
                                    {{"uri", kUri}, {"range", range(1, 14, 1, 19)}},
                                    {{"uri", kUri}, {"range", range(2, 5, 2, 10)}}}));
  EXPECT_EQ(got[5]["result"], json({{"range", range(1, 0, 1, 4)}, {"placeholder", "loop"}}));
  EXPECT_EQ(got[6]["result"]["changes"][kUri],
            json({{{"range", range(1, 0, 1, 4)}, {"newText", "again"}},
                  {{"range", range(3, 7, 3, 11)}, {"newText", "again"}}}));
  EXPECT_EQ(got[7]["error"],
            json({{"code", -32803},
                  {"message", "Cannot rename COUNT to loop: LOOP is already a label (line 2)"}}));
  ASSERT_EQ(got[8]["result"].size(), 2u);
  EXPECT_EQ(got[8]["result"][1]["name"], "loop");
  EXPECT_EQ(got[9]["result"], json::parse(R"([{"label": "loop", "kind": 3,
      "detail": "label, line 2", "insertText": "loop", "insertTextFormat": 1}])"));

  // The fixed text: nothing to say.
  EXPECT_EQ(got[10]["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(got[10]["params"]["version"], 2);
  EXPECT_EQ(got[10]["params"]["diagnostics"], json::array());
  EXPECT_EQ(got[11]["result"], nullptr);
}

}  // namespace
}  // namespace brimo
