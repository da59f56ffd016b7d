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
      "severity": 1, "source": "brimo", "code": "unknown-symbol", "message": "Unknown symbol"}])"));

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

// Every error and warning of the compile, each with its code and severity,
// the errors first (the one Alt-R shows leading), then the warnings in text
// order; the hints and the places a message refers to come as related
// information, or in the message for a client that takes none.
TEST_F(Documents, EveryErrorAndWarningWithItsCodeAndNotes) {
  const std::string text =
      "HIGH led\nSYMBOL led = 9\nFOR B0 = 1 TO 3\nFOR B0 = 1 TO 2\nNEXT\nNEXT\n"
      "loop: HIGH led\n  GOTO lop\nunused: END\n";
  const std::string not_a_variable =
      "led is not a variable: the variables are B0-B13, W0-W6, BIT0-BIT15, PIN0-PIN7, DIR0-DIR7, "
      "PINS, DIRS and PORT, or a name given with SYMBOL";
  const std::string below =
      "led is given with SYMBOL on line 2, below this use: a SYMBOL name must be given above its "
      "first use";
  initialize({{"textDocument", {{"publishDiagnostics", {{"relatedInformation", true}}}}}});
  json p = open(text);
  auto related = [&](json r, const std::string& message) {
    return json{{"location", {{"uri", kUri}, {"range", std::move(r)}}}, {"message", message}};
  };
  const json expected = {
      {{"range", range(0, 5, 0, 8)},
       {"severity", 1},
       {"source", "brimo"},
       {"code", "unknown-symbol"},
       {"message", "Unknown symbol"},
       {"relatedInformation",
        {related(range(0, 5, 0, 8), not_a_variable), related(range(1, 7, 1, 10), below)}}},
      {{"range", range(7, 7, 7, 10)},
       {"severity", 1},
       {"source", "brimo"},
       {"code", "unknown-symbol"},
       {"message", "Unknown symbol"}},
      {{"range", range(3, 0, 3, 3)},
       {"severity", 2},
       {"source", "brimo"},
       {"code", "for-variable"},
       {"message", "FOR counts B0, as the FOR around it on line 3 does"},
       {"relatedInformation", {related(range(2, 0, 2, 3), "the loop that B0 counts")}}},
      {{"range", range(6, 0, 6, 4)},
       {"severity", 2},
       {"source", "brimo"},
       {"code", "unused-label"},
       {"message", "Label loop is never used"},
       {"tags", {1}}},
      {{"range", range(6, 11, 6, 14)},
       {"severity", 2},
       {"source", "brimo"},
       {"code", "pin-range"},
       {"message", "Pin 9 does not exist: the pins are 0 to 7, and the module takes 9 as pin 1"}},
      {{"range", range(8, 0, 8, 6)},
       {"severity", 2},
       {"source", "brimo"},
       {"code", "unused-label"},
       {"message", "Label unused is never used"},
       {"tags", {1}}},
  };
  EXPECT_EQ(p["diagnostics"], expected);

  // A client without related information reads the notes in the message,
  // with the line of a note that stands elsewhere.
  restart();
  initialize();
  p = open(text);
  EXPECT_EQ(p["diagnostics"][0]["message"],
            "Unknown symbol\n" + not_a_variable + "\n" + below + " (line 2)");
  EXPECT_EQ(p["diagnostics"][2]["message"],
            "FOR counts B0, as the FOR around it on line 3 does\nthe loop that B0 counts (line 3)");
  EXPECT_FALSE(p["diagnostics"][0].contains("relatedInformation"));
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
    initialize({{"general", {{"positionEncodings", json::parse(c.encodings)}}},
                {"textDocument", {{"publishDiagnostics", {{"relatedInformation", true}}}}}});
    const json p = open(text);
    ASSERT_EQ(p["diagnostics"].size(), 2u) << p;
    EXPECT_EQ(p["diagnostics"][0]["range"], c.emoji);
    EXPECT_EQ(p["diagnostics"][0]["severity"], 1);
    EXPECT_EQ(p["diagnostics"][0]["code"], "not-cp437");
    EXPECT_EQ(p["diagnostics"][0]["message"],
              "U+1F600 is not in code page 437: brimo reads it as \"?\"");
    EXPECT_EQ(p["diagnostics"][1]["range"], c.lop);
    EXPECT_EQ(p["diagnostics"][1]["message"], "Unknown symbol");
    EXPECT_EQ(p["diagnostics"][1]["relatedInformation"][0]["location"]["range"], c.lop);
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
