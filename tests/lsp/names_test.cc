// The program's own names as the client asks about them: go to definition,
// find references, the document's outline, rename (and why one is
// refused), hover and completion of labels and SYMBOL names, in positions
// counted after characters outside the Basic Multilingual Plane and outside
// code page 437.
#include <gtest/gtest.h>

#include "conversation.hh"

namespace brimo {
namespace {

using testing::Conversation;
using testing::has;
using testing::json;

// Line 3 holds, before its names, a character of two UTF-16 units and four
// UTF-8 bytes (😀) and one of one unit and three bytes (€), neither in code
// page 437: in UTF-8 its later columns are 4 more.
constexpr std::string_view kProgram =
    "SYMBOL count = B2\n"
    "SYMBOL led = 5\n"
    "loop: HIGH led : count = count + 1\n"
    "  SEROUT 0, N2400, (\"\xF0\x9F\x98\x80\xE2\x82\xAC\", count) : IF count < 10 THEN loop\n"
    "  GOSUB sub : GOTO Loop\n"
    "sub: RETURN ' back to loop\n"
    "EEPROM 10, (1, 2, $FF)\n";

class Names : public Conversation {
 protected:
  // A session in one encoding with the program open.
  void start(std::string_view encoding, json capabilities = json::object()) {
    restart();
    capabilities["general"] = {{"positionEncodings", {encoding}}};
    initialize(capabilities);
    open(kProgram);
    shift_ = encoding == "utf-8" ? 4 : 0;
  }
  // A column of line 3 after the string, in the session's encoding.
  int col3(int utf16) const { return utf16 + shift_; }
  json at_position(int line, int character, json more = json::object()) {
    more["textDocument"] = document();
    more["position"] = at(line, character);
    return more;
  }
  json location(json r) const { return {{"uri", kUri}, {"range", std::move(r)}}; }
  int shift_ = 0;
};

TEST_F(Names, DefinitionAndReferencesInEitherEncoding) {
  for (const char* encoding : {"utf-16", "utf-8"}) {
    SCOPED_TRACE(encoding);
    start(encoding);
    const json count_definition = location(range(0, 7, 0, 12));
    const json loop_definition = location(range(2, 0, 2, 4));
    const json count_uses = {location(range(2, 17, 2, 22)), location(range(2, 25, 2, 30)),
                             location(range(3, col3(27), 3, col3(32))),
                             location(range(3, col3(39), 3, col3(44)))};
    const json loop_uses = {location(range(3, col3(55), 3, col3(59))),
                            location(range(4, 19, 4, 23))};
    const struct {
      int line, character;
      json definition;
    } definitions[] = {
        {3, col3(29), count_definition},  // inside a use
        {3, col3(27), count_definition},  // at a use's start
        {3, col3(59), loop_definition},   // just after a use, at the line's end
        {4, 20, loop_definition},         // written in another case
        {0, 8, count_definition},         // at the definition itself
        {5, 1, location(range(5, 0, 5, 3))},
        {2, 7, nullptr},         // HIGH
        {0, 15, nullptr},        // B2
        {3, col3(22), nullptr},  // in the string
    };
    for (const auto& d : definitions) {
      SCOPED_TRACE(std::to_string(d.line) + ":" + std::to_string(d.character));
      EXPECT_EQ(answer(2, "textDocument/definition", at_position(d.line, d.character))["result"],
                d.definition);
    }
    json with_declaration = loop_uses;
    with_declaration.insert(with_declaration.begin(), loop_definition);
    const struct {
      int line, character;
      bool declaration;
      json references;
    } references[] = {
        {3, col3(56), true, with_declaration},
        {3, col3(56), false, loop_uses},
        {2, 1, false, loop_uses},
        {2, 18, false, count_uses},
        {2, 7, true, nullptr},
    };
    for (const auto& r : references) {
      SCOPED_TRACE(std::to_string(r.line) + ":" + std::to_string(r.character));
      EXPECT_EQ(
          answer(3, "textDocument/references",
                 at_position(r.line, r.character,
                             {{"context", {{"includeDeclaration", r.declaration}}}}))["result"],
          r.references);
    }
  }
}

TEST_F(Names, DocumentSymbolsAreTheLabelsSymbolNamesAndEepromData) {
  start("utf-16",
        {{"textDocument", {{"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}}}}});
  auto symbol = [](const char* name, const char* detail, int kind, json r) {
    return json{
        {"name", name}, {"detail", detail}, {"kind", kind}, {"range", r}, {"selectionRange", r}};
  };
  EXPECT_EQ(answer(2, "textDocument/documentSymbol", {{"textDocument", document()}})["result"],
            json({symbol("count", "byte variable B2, used 4 times", 13, range(0, 7, 0, 12)),
                  symbol("led", "constant 5, used once", 14, range(1, 7, 1, 10)),
                  symbol("loop", "label, used 2 times", 12, range(2, 0, 2, 4)),
                  symbol("sub", "label, used once", 12, range(5, 0, 5, 3)),
                  symbol("EEPROM 10 to 12", "3 bytes of data", 18, range(6, 0, 6, 22))}));

  // A client without the hierarchy gets SymbolInformation.
  start("utf-16");
  const json flat =
      answer(3, "textDocument/documentSymbol", {{"textDocument", document()}})["result"];
  ASSERT_EQ(flat.size(), 5u);
  EXPECT_EQ(flat[2],
            json({{"name", "loop"}, {"kind", 12}, {"location", location(range(2, 0, 2, 4))}}));
}

TEST_F(Names, RenameChangesTheDefinitionAndEveryUse) {
  for (const char* encoding : {"utf-16", "utf-8"}) {
    SCOPED_TRACE(encoding);
    start(encoding, {{"textDocument", {{"rename", {{"prepareSupport", true}}}}}});
    EXPECT_EQ(answer(2, "textDocument/prepareRename", at_position(4, 21))["result"],
              json({{"range", range(4, 19, 4, 23)}, {"placeholder", "Loop"}}));
    auto edit = [](json r) { return json{{"range", std::move(r)}, {"newText", "again"}}; };
    EXPECT_EQ(answer(3, "textDocument/rename",
                     at_position(3, col3(57), {{"newName", "again"}}))["result"],
              json({{"changes",
                     {{kUri,
                       {edit(range(2, 0, 2, 4)), edit(range(3, col3(55), 3, col3(59))),
                        edit(range(4, 19, 4, 23))}}}}}));
  }
  // The edits applied as a client applies them: the program compiles as
  // before and the name is the new one.
  start("utf-16");
  const json edits =
      answer(4, "textDocument/rename",
             at_position(0, 9, {{"newName", "z\xC3\xA4hler"}}))["result"]["changes"][kUri];
  ASSERT_EQ(edits.size(), 5u);
  json changes = json::array();
  for (auto e = edits.rbegin(); e != edits.rend(); ++e)
    changes.push_back({{"range", (*e)["range"]}, {"text", (*e)["newText"]}});
  const json p = change(changes);
  ASSERT_EQ(p["diagnostics"].size(), 2u) << p;  // the two characters outside the code page
  const json hover = answer(5, "textDocument/hover", at_position(2, 27));
  EXPECT_EQ(hover["result"]["range"], range(2, 26, 2, 32));
  EXPECT_EQ(hover["result"]["contents"]["value"].get<std::string>().substr(0, 26),
            "Z\xC3\x84HLER: byte variable B2\n");
}

TEST_F(Names, RenameIsRefusedWithAMessageThatSaysWhy) {
  start("utf-16", {{"textDocument", {{"rename", {{"prepareSupport", true}}}}}});
  const struct {
    int line, character;
    const char* new_name;
    bool anywhere;  // refused whatever the new name: prepareRename refuses too
    const char* message;
  } cases[] = {
      {2, 7, "x", true,
       "Cannot rename HIGH: it is a word of the BASIC language; only labels and SYMBOL names can "
       "be renamed"},
      {0, 15, "x", true,
       "Cannot rename B2: it is one of the module's variables; only labels and SYMBOL names can "
       "be renamed"},
      {3, 13, "x", true,
       "Cannot rename N2400: it is a word of the BASIC language; only labels and SYMBOL names can "
       "be renamed"},
      {2, 33, "x", true,
       "There is no name here to rename: put the cursor on a label or a SYMBOL name"},  // 1
      {5, 23, "x", true,
       "Cannot rename loop: it is not a label or a SYMBOL name here; only labels and SYMBOL names "
       "can be renamed"},  // in the comment
      {2, 1, "led", false, "Cannot rename LOOP to led: LED is already a SYMBOL name (line 2)"},
      {1, 8, "Sub", false, "Cannot rename LED to Sub: SUB is already a label (line 6)"},
      {2, 1, "high", false, "Cannot rename LOOP to high: HIGH is a word of the BASIC language"},
      {2, 1, "w3", false, "Cannot rename LOOP to w3: W3 is one of the module's variables"},
      {2, 1, "2go", false,
       "Cannot rename LOOP to 2go: a name is 1 to 32 letters, digits and underscores, and starts "
       "with a letter or an underscore"},
      {2, 1, "", false,
       "Cannot rename LOOP to : a name is 1 to 32 letters, digits and underscores, and starts "
       "with a letter or an underscore"},
      {2, 1, "go on", false,
       "Cannot rename LOOP to go on: a name is 1 to 32 letters, digits and underscores, and "
       "starts with a letter or an underscore"},
      {2, 1, "lo\xE2\x82\xAC", false,
       "Cannot rename LOOP to lo\xE2\x82\xAC: a name is 1 to 32 letters, digits and underscores, "
       "and starts with a letter or an underscore"},
      {2, 1, "abcdefghijklmnopqrstuvwxyz_123456", false,
       "Cannot rename LOOP to abcdefghijklmnopqrstuvwxyz_123456: a name is 1 to 32 letters, "
       "digits and underscores, and starts with a letter or an underscore"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const json params = at_position(c.line, c.character, {{"newName", c.new_name}});
    const json reply = answer(2, "textDocument/rename", params);
    EXPECT_EQ(reply["error"]["code"], -32803);
    EXPECT_EQ(reply["error"]["message"], c.message);
    EXPECT_FALSE(reply.contains("result"));
    // prepareRename refuses what it can know: the place, not the new name.
    const json prepared = answer(3, "textDocument/prepareRename", params);
    EXPECT_EQ(prepared.contains("error"), c.anywhere);
    if (c.anywhere) {
      EXPECT_EQ(prepared["error"]["message"], c.message);
    }
  }
  // A name of 32 characters, one spelled in another case, a letter of the
  // code page: each is a name.
  for (const char* name : {"abcdefghijklmnopqrstuvwxyz_12345", "LOOP", "_\xC3\xA9t\xC3\xA9"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(answer(4, "textDocument/rename", at_position(2, 1, {{"newName", name}}))
                    .contains("result"));
  }
}

TEST_F(Names, HoverSaysWhatANameIs) {
  start("utf-16", {{"textDocument", {{"hover", {{"contentFormat", {"plaintext"}}}}}}});
  const struct {
    int line, character;
    const char* value;
    json range;
  } cases[] = {
      {3, 30,
       "COUNT: byte variable B2\n\nDefined on line 1; used 4 times.\n\nByte variable: the low "
       "byte of W1.",
       range(3, 27, 3, 32)},
      {2, 12, "LED: constant 5\n\nDefined on line 2; used once.", range(2, 11, 2, 14)},
      {2, 0, "LOOP: label\n\nDefined on line 3; used 2 times.", range(2, 0, 2, 4)},
      {4, 9, "SUB: label\n\nDefined on line 6; used once.", range(4, 8, 4, 11)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const json r = answer(2, "textDocument/hover", at_position(c.line, c.character));
    EXPECT_EQ(r["result"]["contents"]["value"], c.value);
    EXPECT_EQ(r["result"]["range"], c.range);
  }
}

// Labels where a label is expected, and only there; SYMBOL names where
// operands go, and those of variables at a statement's start.
TEST_F(Names, CompletionOffersLabelsWhereALabelGoes) {
  initialize();
  open(
      "SYMBOL count = B2\nSYMBOL led = 5\nloop: GOTO \nIF count > 1 THEN l\nBRANCH count, (loop, "
      "\nBUTTON 0, 1, 255, 10, B2, 1, \nBUTTON 0, \nGOSUB loop : \nHIGH \nBRANCH \n");
  const struct {
    int line, character;
    bool labels;  // only the labels
    std::vector<const char*> offered;
    std::vector<const char*> not_offered;
  } cases[] = {
      {2, 11, true, {"loop"}, {}},
      {3, 19, true, {"loop"}, {}},
      {4, 21, true, {"loop"}, {}},
      {5, 29, true, {"loop"}, {}},
      {4, 15, true, {"loop"}, {}},  // just after "("
      // Not where a label goes.
      {6, 10, false, {"count", "led", "B0"}, {"loop"}},
      {8, 5, false, {"count", "led", "PIN3"}, {"loop"}},
      {9, 7, false, {"count", "B0"}, {"loop"}},
      // A statement's start: a variable's SYMBOL name, not a constant's.
      {7, 13, false, {"count", "HIGH"}, {"led", "loop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
    const json items =
        answer(3, "textDocument/completion", at_position(c.line, c.character))["result"];
    for (const char* w : c.offered) EXPECT_TRUE(has(items, w)) << w;
    for (const char* w : c.not_offered) EXPECT_FALSE(has(items, w)) << w;
    if (c.labels) {
      ASSERT_EQ(items.size(), 1u) << items;
      EXPECT_EQ(items[0], json({{"label", "loop"},
                                {"kind", 3},
                                {"detail", "label, line 3"},
                                {"insertText", "loop"},
                                {"insertTextFormat", 1}}));
    }
  }
}

}  // namespace
}  // namespace brimo
