// What the client is told about a document: hover, completion and semantic
// tokens, in the client's positions.
#include <gtest/gtest.h>

#include "conversation.hh"

namespace brimo {
namespace {

using testing::Conversation;
using testing::json;

using Features = Conversation;

const json kMarkdownClient = {{"textDocument",
                               {{"hover", {{"contentFormat", {"markdown", "plaintext"}}}},
                                {"completion", {{"completionItem", {{"snippetSupport", true}}}}}}}};

TEST_F(Features, HoverOnKeywordsNumbersAndVariables) {
  initialize(kMarkdownClient);
  open(
      "loop: high PIN3 : PAUSE $FF\n"
      "B0 = %102 + 70000 ' a comment\n"
      "SERIN 1, N2400, B1 : DEBUG \"\xF0\x9F\x98\x80\", B0\n");
  const struct {
    int line, character;
    const char* value;  // null: no hover
    json range;
  } cases[] = {
      {0, 7, "```\nHIGH pin\n```\nMakes the pin (0 to 7) an output and drives it high.",
       range(0, 6, 0, 10)},
      {0, 12, "```\nPIN3\n```\nBit variable: the level of pin 3, bit 3 of PINS.",
       range(0, 11, 0, 15)},
      {0, 25, "```\n$FF\n```\ndecimal 255, hex $FF, binary %11111111", range(0, 24, 0, 27)},
      // %102 is %10 and then 2.
      {1, 5, "```\n%10\n```\ndecimal 2, hex $2, binary %10", range(1, 5, 1, 8)},
      {1, 8, "```\n2\n```\ndecimal 2, hex $2, binary %10", range(1, 8, 1, 9)},
      {1, 13,
       "```\n70000\n```\ndecimal 4464, hex $1170, binary %1000101110000 (the module keeps the low "
       "16 bits of 70000)",
       range(1, 12, 1, 17)},
      {2, 10, "```\nN2400 = 4\n```\nSerial mode: 2400 baud, inverted levels.", range(2, 9, 2, 14)},
      // After a character of two UTF-16 units.
      {2, 33, "```\nB0\n```\nByte variable: the low byte of W0, BIT0 to BIT7.",
       range(2, 33, 2, 35)},
      {0, 5, nullptr, nullptr},   // a blank
      {0, 2, nullptr, nullptr},   // a label: its hover comes with the symbols
      {1, 22, nullptr, nullptr},  // a comment
      {2, 29, nullptr, nullptr},  // a string
      {1, 40, nullptr, nullptr},  // past the line's end
      {9, 0, nullptr, nullptr},   // past the text's end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
    const json r = answer(2, "textDocument/hover",
                          {{"textDocument", document()}, {"position", at(c.line, c.character)}});
    if (!c.value) {
      EXPECT_EQ(r["result"], nullptr);
      continue;
    }
    EXPECT_EQ(r["result"]["contents"]["kind"], "markdown");
    EXPECT_EQ(r["result"]["contents"]["value"], c.value);
    EXPECT_EQ(r["result"]["range"], c.range);
  }
}

TEST_F(Features, HoverInPlainTextAndUtf8Positions) {
  initialize({{"general", {{"positionEncodings", {"utf-8"}}}}});
  open("DEBUG \"\xF0\x9F\x98\x80\", CLS");
  const json r =
      answer(2, "textDocument/hover", {{"textDocument", document()}, {"position", at(0, 14)}});
  EXPECT_EQ(r["result"]["contents"],
            json({{"kind", "plaintext"},
                  {"value", "DEBUG CLS\n\nIn a DEBUG statement: clears the DEBUG window."}}));
  EXPECT_EQ(r["result"]["range"], range(0, 14, 0, 17));
}

bool has(const json& items, std::string_view label) {
  for (const json& i : items)
    if (i["label"] == label) return true;
  return false;
}

json item(const json& items, std::string_view label) {
  for (const json& i : items)
    if (i["label"] == label) return i;
  return nullptr;
}

TEST_F(Features, CompletionOffersWhatFitsWhereTheCursorIs) {
  initialize(kMarkdownClient);
  open("  hi\nHIGH \nFOR B0 = 1 TO 5 : NE\nHIGH 1 ' a comm\nSEROUT 0, N2400, (\"ab");
  const struct {
    int line, character;
    std::vector<const char*> offered;
    std::vector<const char*> not_offered;
  } cases[] = {
      // A statement starts: instructions, directives, variables to assign.
      {0, 4, {"HIGH", "SYMBOL", "EEPROM", "B0", "PORT", "LET"}, {"N2400", "THEN", "CLS"}},
      {2, 20, {"NEXT", "GOTO", "W3"}, {"TO", "T300"}},
      // Operands: variables, named constants, clause words.
      {1, 5, {"B0", "PIN7", "N2400", "ON300", "THEN", "MAX", "CLS"}, {"HIGH", "REM"}},
      // Nothing in a comment or a string.
      {3, 15, {}, {"HIGH", "B0"}},
      {4, 21, {}, {"HIGH", "B0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
    const json items =
        answer(3, "textDocument/completion",
               {{"textDocument", document()}, {"position", at(c.line, c.character)}})["result"];
    ASSERT_TRUE(items.is_array());
    for (const char* w : c.offered) EXPECT_TRUE(has(items, w)) << w;
    for (const char* w : c.not_offered) EXPECT_FALSE(has(items, w)) << w;
    if (c.offered.empty()) {
      EXPECT_EQ(items.size(), 0u);
    }
  }
  const json items = answer(4, "textDocument/completion",
                            {{"textDocument", document()}, {"position", at(0, 4)}})["result"];
  EXPECT_EQ(item(items, "PWM"), json::parse(R"({
      "label": "PWM", "kind": 14, "detail": "PWM pin, duty, cycles",
      "documentation": "Pulse-width output of duty 0 to 255 for cycles of 5 ms; then the pin is an input.",
      "insertText": "PWM ${1:pin}, ${2:duty}, ${3:cycles}", "insertTextFormat": 2})"));
  EXPECT_EQ(item(items, "SERIN")["detail"], "SERIN pin, mode, (qualifier, ...) [, [#]var, ...]");
  EXPECT_EQ(item(items, "RETURN")["insertText"], "RETURN");
  EXPECT_EQ(item(items, "B3")["kind"], 6);
}

TEST_F(Features, CompletionWithoutSnippetsInsertsTheWord) {
  initialize();
  open("");
  const json items = answer(2, "textDocument/completion",
                            {{"textDocument", document()}, {"position", at(0, 0)}})["result"];
  const json pwm = item(items, "PWM");
  EXPECT_EQ(pwm["insertText"], "PWM");
  EXPECT_EQ(pwm["insertTextFormat"], 1);
}

// Semantic tokens as (line, character, length, type), decoded from the
// protocol's relative form.
std::vector<std::tuple<int, int, int, std::string>> decoded(const json& data) {
  static const char* kTypes[] = {"keyword", "variable", "number", "function",
                                 "macro",   "string",   "comment"};
  std::vector<std::tuple<int, int, int, std::string>> tokens;
  int line = 0, character = 0;
  for (size_t i = 0; i + 5 <= data.size(); i += 5) {
    const int dl = data[i], dc = data[i + 1];
    line += dl;
    character = dl == 0 ? character + dc : dc;
    EXPECT_EQ(data[i + 4], 0);
    tokens.emplace_back(line, character, int(data[i + 2]), kTypes[int(data[i + 3])]);
  }
  return tokens;
}

TEST_F(Features, SemanticTokensCarryTheRolesAssistModeColours) {
  const std::string text =
      "SYMBOL led = 5\n"
      "loop: HIGH led ' on\n"
      "  B0 = B0 + N300 : DEBUG \"\xC3\xA9\xF0\x9F\x98\x80\" : GOTO loop\n";
  const struct {
    const char* encodings;
    int string_length;  // quotes, é and the emoji
  } cases[] = {{"null", 5}, {R"(["utf-8"])", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encodings);
    restart();
    initialize({{"general", {{"positionEncodings", json::parse(c.encodings)}}}});
    open(text);
    const json r = answer(2, "textDocument/semanticTokens/full", {{"textDocument", document()}});
    using T = std::tuple<int, int, int, std::string>;
    const int after = 25 + c.string_length + 3;
    EXPECT_EQ(decoded(r["result"]["data"]), (std::vector<T>{{0, 0, 6, "keyword"},
                                                            {0, 7, 3, "macro"},
                                                            {0, 13, 1, "number"},
                                                            {1, 0, 4, "function"},
                                                            {1, 6, 4, "keyword"},
                                                            {1, 11, 3, "macro"},
                                                            {1, 15, 4, "comment"},
                                                            {2, 2, 2, "variable"},
                                                            {2, 7, 2, "variable"},
                                                            {2, 12, 4, "number"},
                                                            {2, 19, 5, "keyword"},
                                                            {2, 25, c.string_length, "string"},
                                                            {2, after, 4, "keyword"},
                                                            {2, after + 5, 4, "function"}}));
  }
}

}  // namespace
}  // namespace brimo
