// Open documents: their changes, by range and whole, in the positions the
// client agreed on, and the diagnostics published for each text.
#include <gtest/gtest.h>

#include "conversation.hh"
#include "lsp/document.hh"

namespace brimo {
namespace {

using lsp::Encoding;
using testing::Conversation;
using testing::json;

// é is two UTF-8 bytes and one UTF-16 unit, € three bytes and one unit, 😀
// four bytes and two units; lines end with LF, CR LF and CR.
constexpr std::string_view kMixed = "aé€😀b\r\nxy\rz\n";

TEST(Document, PositionsAndOffsetsInBothEncodings) {
  const lsp::Document d{std::string(kMixed), 1};
  EXPECT_EQ(d.line_count(), 4u);
  const struct {
    Encoding encoding;
    lsp::Position position;
    size_t offset;
  } cases[] = {
      {Encoding::Utf16, {0, 0}, 0},  {Encoding::Utf16, {0, 1}, 1},  {Encoding::Utf16, {0, 2}, 3},
      {Encoding::Utf16, {0, 3}, 6},  {Encoding::Utf16, {0, 5}, 10}, {Encoding::Utf16, {0, 6}, 11},
      {Encoding::Utf8, {0, 3}, 3},   {Encoding::Utf8, {0, 6}, 6},   {Encoding::Utf8, {0, 10}, 10},
      {Encoding::Utf8, {0, 11}, 11}, {Encoding::Utf16, {1, 0}, 13}, {Encoding::Utf16, {1, 2}, 15},
      {Encoding::Utf16, {2, 0}, 16}, {Encoding::Utf16, {2, 1}, 17}, {Encoding::Utf16, {3, 0}, 18},
      {Encoding::Utf8, {3, 0}, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(d.offset_of(c.position, c.encoding), c.offset);
    EXPECT_EQ(d.position_of(c.offset, c.encoding), c.position);
  }
  // Past a line's end, its end; past the last line, the text's end; inside
  // a character, its start.
  EXPECT_EQ(d.offset_of({0, 99}, Encoding::Utf16), 11u);
  EXPECT_EQ(d.offset_of({1, 5}, Encoding::Utf8), 15u);
  EXPECT_EQ(d.offset_of({9, 0}, Encoding::Utf16), kMixed.size());
  EXPECT_EQ(d.offset_of({0, 4}, Encoding::Utf16), 6u);
  EXPECT_EQ(d.offset_of({0, 8}, Encoding::Utf8), 6u);
}

TEST(Document, WalkingOnGivesThePositionsLookedUpOneByOne) {
  const lsp::Document d{std::string(kMixed), 1};
  for (Encoding e : {Encoding::Utf16, Encoding::Utf8}) {
    lsp::PositionWalker walker(d, e);
    for (size_t offset : {0, 1, 3, 6, 10, 11, 12, 13, 15, 16, 17, 18, 18, 3}) {
      SCOPED_TRACE(offset);
      EXPECT_EQ(walker.at(offset), d.position_of(offset, e));
    }
  }
}

using Documents = Conversation;

TEST_F(Documents, DiagnosticsOnOpenAndOnEveryChangeClearedWhenClean) {
  initialize();
  json p = open("HIGH 5\nGOTO lop\n");
  EXPECT_EQ(p["uri"], kUri);
  EXPECT_EQ(p["version"], 1);
  EXPECT_EQ(p["diagnostics"], json::parse(R"([{
      "range": {"start": {"line": 1, "character": 5}, "end": {"line": 1, "character": 8}},
      "severity": 1, "source": "brimo", "message": "Unknown symbol"}])"));

  // Incremental: lop becomes loop, and a line defines it.
  p = change(json::array({{{"range", range(1, 5, 1, 8)}, {"text", "loop"}},
                          {{"range", range(0, 0, 0, 0)}, {"text", "loop: "}}}));
  EXPECT_EQ(p["version"], 2);
  EXPECT_EQ(p["diagnostics"], json::array());

  // A whole new text.
  p = change(json::array({{{"text", "PAUSE\n"}}}), 3);
  EXPECT_EQ(p["version"], 3);
  ASSERT_EQ(p["diagnostics"].size(), 1u);
  // The error is the line's end: a point there.
  EXPECT_EQ(p["diagnostics"][0]["range"], range(0, 5, 0, 5));
  EXPECT_EQ(p["diagnostics"][0]["message"], "Expected a constant or variable");

  // A change across lines, joining them.
  p = change(json::array({{{"range", range(0, 5, 1, 0)}, {"text", " 100 ' x"}}}), 4);
  EXPECT_EQ(p["diagnostics"], json::array());

  const std::vector<json> got =
      notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["params"]["diagnostics"], json::array());
  EXPECT_EQ(answer(5, "textDocument/hover",
                   {{"textDocument", document()}, {"position", at(0, 0)}})["error"]["code"],
            -32803);
}

// Characters brimo cannot hold are reported where they stand, and the
// compile's positions after them stay right, in either encoding.
TEST_F(Documents, CharactersOutsideTheCodePageAreReportedNeverMiscounted) {
  const std::string text = "HIGH 1 ' \xC3\xA9 fine\nSEROUT 0, N2400, (\"\xF0\x9F\x98\x80\", lop)\n";
  const struct {
    const char* encodings;
    json emoji;
    json lop;
  } cases[] = {
      {"null", range(1, 19, 1, 21), range(1, 24, 1, 27)},
      {R"(["utf-8"])", range(1, 19, 1, 23), range(1, 26, 1, 29)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encodings);
    restart();
    initialize({{"general", {{"positionEncodings", json::parse(c.encodings)}}}});
    const json p = open(text);
    ASSERT_EQ(p["diagnostics"].size(), 2u) << p;
    EXPECT_EQ(p["diagnostics"][0]["range"], c.emoji);
    EXPECT_EQ(p["diagnostics"][0]["severity"], 1);
    EXPECT_EQ(p["diagnostics"][0]["code"], "not-cp437");
    EXPECT_EQ(p["diagnostics"][0]["message"],
              "U+1F600 is not in code page 437: brimo reads it as \"?\"");
    EXPECT_EQ(p["diagnostics"][1]["range"], c.lop);
    EXPECT_EQ(p["diagnostics"][1]["message"], "Unknown symbol");
  }
}

// Control characters, which brimo drops as it loads a file, and Ctrl-Z, at
// which it stops; a text longer than brimo holds is not compiled.
TEST_F(Documents, WhatBrimoWouldDropOrCutIsReported) {
  initialize();
  json p = open("HIGH 1\x01\nLOW 1 ' \xE2\x82\xAC\n\x1aGOTO nowhere");
  ASSERT_EQ(p["diagnostics"].size(), 3u) << p;
  EXPECT_EQ(p["diagnostics"][0]["code"], "control-character");
  EXPECT_EQ(p["diagnostics"][0]["severity"], 2);
  EXPECT_EQ(p["diagnostics"][0]["range"], range(0, 6, 0, 7));
  EXPECT_EQ(p["diagnostics"][1]["code"], "not-cp437");
  EXPECT_EQ(p["diagnostics"][1]["range"], range(1, 8, 1, 9));
  EXPECT_EQ(p["diagnostics"][1]["message"],
            "U+20AC (\xE2\x82\xAC) is not in code page 437: brimo reads it as \"?\"");
  EXPECT_EQ(p["diagnostics"][2]["code"], "ctrl-z");
  EXPECT_EQ(p["diagnostics"][2]["range"], range(2, 0, 2, 1));
  // Without the Ctrl-Z the GOTO is read.
  p = change(json::array({{{"range", range(2, 0, 2, 1)}, {"text", ""}}}));
  ASSERT_EQ(p["diagnostics"].size(), 3u) << p;
  EXPECT_EQ(p["diagnostics"][2]["message"], "Unknown symbol");
  EXPECT_EQ(p["diagnostics"][2]["range"], range(2, 5, 2, 12));

  p = change(json::array({{{"text", std::string(70000, ' ') + "PAUSE"}}}), 3);
  ASSERT_EQ(p["diagnostics"].size(), 1u) << p;
  EXPECT_EQ(p["diagnostics"][0]["code"], "text-too-long");
  EXPECT_EQ(p["diagnostics"][0]["range"], range(0, 65535, 0, 70005));
}

}  // namespace
}  // namespace brimo
