// Assist mode in whole sessions: the first error on the menu line with its
// token marked, the EEPROM use of a clean text (as brimoc build says it),
// the colours under the cursor and the selection, the compile only after a
// change, Alt-H and the settings, and with the mode off the screen and the
// error box exactly as without it.
#include "app/assist_mode.hh"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program.hh"
#include "disk/settings_file.hh"
#include "fixtures/program_fixture.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

using testing::ScriptedHost;

class MemorySettings final : public platform::SettingsStore {
 public:
  std::optional<std::string> load() override { return bytes; }
  bool save(std::string_view b) override {
    bytes = std::string(b);
    ++saves;
    return true;
  }
  std::optional<std::string> bytes;
  int saves = 0;
};

// One brimo over a scripted host, started as main starts it.
struct Session {
  explicit Session(bool assist, uint8_t columns = 80, uint8_t mode = 3) : host(columns, 25, mode) {
    settings.bytes = assist ? "assist = on\n" : "assist = off\n";
    host.settings_store = &settings;
    program = std::make_unique<Program>(host);
    host.keys.on_wait = [this] {
      if (!at_waits.empty()) {
        auto action = std::move(at_waits.front());
        at_waits.pop_front();
        action();
      }
    };
  }
  // Runs until the keys run out, with the screen of the last redraw.
  void run() {
    try {
      run_program(*program, "\r");
    } catch (const testing::ScriptEnd&) {
    }
  }
  // The menu line's note: the cells after the one space that follows the
  // commands, without the cursor's place and the spaces before the title.
  std::string note() {
    std::string s = menu_rest();
    const size_t place = s.rfind(' ');
    if (place != std::string::npos && s.find(':', place) != std::string::npos &&
        s.find_first_not_of("0123456789:", place + 1) == std::string::npos) {
      const std::string before = s.substr(0, place);
      return before.substr(0, before.find_last_not_of(' ') + 1);
    }
    return s;
  }
  // The cursor's place, "LINE:COLUMN" before the title, or empty.
  std::string place() {
    const std::string s = menu_rest();
    const std::string n = note();
    const size_t at = s.find_first_not_of(' ', n.size());
    return at == std::string::npos ? std::string() : s.substr(at);
  }
  std::string menu_rest() {
    std::string s = host.screen.text(1, 21, host.screen.columns() - 35);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  uint8_t syntax(SyntaxRole role) { return program->console.screen.syntax().attr(role); }
  uint8_t colour(ColourRole role) { return program->console.screen.colour(role); }
  // The attributes of the cells of a text row from the text's first column.
  std::vector<uint8_t> row_attrs(int text_row, int count) {
    std::vector<uint8_t> out;
    for (int c = 0; c < count; ++c) out.push_back(host.screen.at(3 + text_row, 2 + c).attr);
    return out;
  }
  std::string text() {
    std::string s;
    const TextBuffer& t = program->editor.text;
    for (uint16_t p = 0; p < t.text_length(); ++p) s += char(t.char_at(p));
    return s;
  }
  const CompilerAssist& assist() { return program->assist; }

  MemorySettings settings;
  ScriptedHost host;
  std::unique_ptr<Program> program;
  std::deque<std::function<void()>> at_waits;
};

struct ErrorKind {
  const char* source;  // typed; "\r" is Enter
  const char* note;
};

// clang-format off
const ErrorKind kErrorKinds[] = {
    {"HIGH 1\rGOTO nowhere",  "Line 2: Unknown symbol"},
    {"HIGH 1 LOW 2",          "Line 1: Expected end-of-line or ':'"},
    {"B0 = 1\rB1 = 2;",       "Line 2: Unrecognized character"},
    {"x: HIGH 1\r\rx: LOW 1", "Line 3: Symbol already defined"},
    {"FOR B0 = 1 10",         "Line 1: Expected 'TO'"},
    // Longer than the room: the line's number alone, then cut, the cut marked.
    {"SYMBOL high = 1",       "1: Symbol name invalid or already def..."},
    {"5",                     "1: Expected a directive, address symbo..."},
};
// clang-format on

// The message on the menu line is the one the error box shows after Alt-R;
// the cursor stays where the typing left it and nothing is selected.
TEST(AssistMode, TheFirstErrorIsOnTheMenuLineAsAltRWouldShowIt) {
  for (const ErrorKind& kind : kErrorKinds) {
    SCOPED_TRACE(kind.source);
    Session s(true);
    std::string note, boxed;
    uint16_t cursor = 0;
    uint8_t selection_count = 1;
    s.host.keys.type(kind.source);
    s.at_waits.push_back([&] {
      note = s.note();
      cursor = s.program->editor.state.cursor;
      selection_count = s.program->editor.state.selection_count;
      s.host.keys.key(key::AltR);
    });
    s.at_waits.push_back([&] {
      const DialogBox& box = s.program->console.box;
      boxed = s.host.screen.text(box.origin_row, box.origin_col.value(), box.width);
      s.host.keys.key(' ');
    });
    s.run();
    EXPECT_EQ(note, kind.note);
    EXPECT_EQ(cursor, s.program->editor.text.text_length());
    EXPECT_EQ(selection_count, 0);
    ASSERT_EQ(boxed.rfind("ERROR \x04 ", 0), 0u) << boxed;
    const std::string message = boxed.substr(8);
    const std::string said = note.substr(note.find(": ") + 2);
    if (said.size() >= 3 && said.substr(said.size() - 3) == "...") {
      EXPECT_EQ(message.rfind(said.substr(0, said.size() - 3), 0), 0u) << message;
    } else {
      EXPECT_EQ(message, said);
    }
  }
}

// "N: " and the colours of the note, the count of the others and the
// cursor's place; the token of the error and that of the warning (the label
// that nothing uses) in their colours.
TEST(AssistMode, TheErrorsTokenIsMarkedAndTheRestColouredByRole) {
  Session s(true);
  s.host.keys.type("GOTO loop\rloop2: HIGH 0");
  s.run();
  EXPECT_EQ(s.note(), "Line 1: Unknown symbol (+1 more)");
  EXPECT_EQ(s.place(), "2:14");
  EXPECT_EQ(s.host.screen.at(1, 21).attr, s.colour(ColourRole::DialogText));
  EXPECT_EQ(s.host.screen.at(1, 29).attr, s.syntax(SyntaxRole::Error));
  EXPECT_EQ(s.host.screen.at(1, 44).attr, s.colour(ColourRole::DialogText));  // the count
  const uint8_t k = s.syntax(SyntaxRole::Keyword), e = s.syntax(SyntaxRole::Error),
                w = s.syntax(SyntaxRole::Warning), p = s.syntax(SyntaxRole::Plain),
                c = s.syntax(SyntaxRole::Constant);
  EXPECT_EQ(s.row_attrs(0, 10), (std::vector<uint8_t>{k, k, k, k, p, e, e, e, e, p}));
  // The cursor cell at the end of the second line keeps its colour; beyond
  // the text the row is the edit text's.
  EXPECT_EQ(s.row_attrs(1, 15), (std::vector<uint8_t>{w, w, w, w, w, p, p, k, k, k, k, p, c,
                                                      s.colour(ColourRole::EditCursor),
                                                      s.colour(ColourRole::EditText)}));
}

// A text without errors shows its first warning, in the warning's colour.
TEST(AssistMode, AWarningWhenThereIsNoError) {
  Session s(true);
  s.host.keys.type("HIGH 8\rFOR B0 = 1 TO 300\rNEXT").key(key::Up);
  s.run();
  EXPECT_EQ(s.note(), "1: Pin 8 does not exist: the... (+1 more)");
  EXPECT_EQ(s.place(), "2:5");
  EXPECT_EQ(s.host.screen.at(1, 29).attr, s.syntax(SyntaxRole::Warning));
  EXPECT_EQ(s.row_attrs(0, 6)[5], s.syntax(SyntaxRole::Warning));  // the 8
  EXPECT_NE(s.syntax(SyntaxRole::Warning), s.syntax(SyntaxRole::Error));
}

// Alt-G offers the place the menu line shows, so Enter goes to it.
TEST(AssistMode, AltGGoesToTheFirstError) {
  Session s(true);
  s.host.keys.type("HIGH 1\rLOW 2\rGOTO nowhere\rLOW 3");
  s.at_waits.push_back([&] { s.host.keys.key(key::AltG).key(key::Enter); });
  s.run();
  EXPECT_EQ(s.program->editor.state.cursor, 18);  // nowhere
  EXPECT_EQ(s.place(), "3:6");
}

TEST(AssistMode, TheCursorAndTheSelectionKeepTheirColours) {
  Session s(true);
  s.host.keys.type("HIGH 1").key(key::Home).key(key::shifted(key::Right));
  s.host.keys.key(key::shifted(key::Right));
  s.run();
  const uint8_t k = s.syntax(SyntaxRole::Keyword), sel = s.colour(ColourRole::EditSelection);
  EXPECT_EQ(s.row_attrs(0, 4), (std::vector<uint8_t>{sel, sel, k, k}));

  Session t(true);
  t.host.keys.type("HIGH 1").key(key::Home);
  t.run();
  EXPECT_EQ(t.row_attrs(0, 2), (std::vector<uint8_t>{t.colour(ColourRole::EditCursor), k}));
}

// An error on the EndOfLine at the very end of the text is marked on the
// cell after it, once, wherever the cursor is.
TEST(AssistMode, AnErrorAtTheTextsEndIsMarkedOnTheCellAfterIt) {
  Session s(true);
  s.host.keys.type("FOR B0 = 1").key(key::Home);
  s.run();
  EXPECT_EQ(s.note(), "Line 1: Expected 'TO'");
  EXPECT_EQ(s.host.screen.at(3, 12), (Cell{' ', s.syntax(SyntaxRole::Error)}));
  for (int r = 4; r < 24; ++r)
    EXPECT_EQ(s.host.screen.at(r, 2), (Cell{' ', s.colour(ColourRole::EditText)})) << r;
}

// The figures of a clean text, and the same ones from brimoc build.
TEST(AssistMode, ACleanTextShowsTheEepromUseThatBrimocReports) {
  const std::string source =
      "SYMBOL led = 2\rloop: HIGH led : PAUSE 500\rLOW led\rGOTO loop\r"
      "EEPROM 10, (1, 2, 3)\rEEPROM 11, (4)";
  Session s(true);
  s.host.keys.type("GOTO loop");
  std::string before;
  s.at_waits.push_back([&] {
    before = s.note();
    s.host.keys.key(key::CtrlBackspace).type(source);
  });
  s.run();
  EXPECT_EQ(before, "Line 1: Unknown symbol");
  const std::string note = s.note();
  EXPECT_EQ(note.rfind("EEPROM: program ", 0), 0u) << note;

  testing::TempDir dir;
  std::string file = s.text();
  for (char& ch : file)
    if (ch == '\0') ch = '\n';
  dir.write("use.bas", file);
  const std::string command = "'" BRIMO_BINARY_DIR "/brimoc' build '" + dir.at("use.bas") +
                              "' -o '" + dir.at("use.img") + "' 2>'" + dir.at("err.txt") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string said = dir.read("err.txt");
  EXPECT_EQ(said, dir.at("use.bas") + ": " + note + "\n");
  EXPECT_NE(note.find(", data 3, "), std::string::npos) << note;
  EXPECT_EQ(s.host.screen.at(1, 37).attr, s.colour(ColourRole::DialogKey));  // the first figure
}

TEST(AssistMode, NarrowScreensShortenTheNote) {
  Session s(true, 64);
  s.host.keys.type("HIGH 1");
  std::string use;
  s.at_waits.push_back([&] {
    use = s.note();
    s.host.keys.type(" LOW 2");
  });
  s.run();
  EXPECT_EQ(use, "5 prog, 0 data, 251 free");
  EXPECT_EQ(s.note(), "1: Expected end-of-li...");
  EXPECT_EQ(s.place(), "1:13");
  EXPECT_EQ(s.host.screen.text(1, 51, 12), "BASIC Brimo ");
}

TEST(AssistMode, TheMonochromeSetHasBoldUnderlineAndReverse) {
  Session s(true, 80, 7);
  s.host.keys.type("loop: HIGH B0 : GOTO lop\rlab: GOTO lab");
  s.run();
  // loop is a label that nothing uses (a warning), lab one that GOTO uses.
  EXPECT_EQ(s.row_attrs(0, 13), (std::vector<uint8_t>{0x71, 0x71, 0x71, 0x71, 0x07, 0x07, 0x0F,
                                                      0x0F, 0x0F, 0x0F, 0x07, 0x07, 0x07}));
  EXPECT_EQ(s.row_attrs(1, 3), (std::vector<uint8_t>{0x09, 0x09, 0x09}));
  EXPECT_EQ(s.host.screen.at(3, 2 + 21).attr, 0x78);  // lop, the error
  EXPECT_EQ(s.host.screen.at(1, 29).attr, 0x78);
}

// Movement and redraws alone compile nothing; every change compiles the
// whole text again, so the count of the others is always the text's. Only a
// text with more errors than a compile counts keeps its note for a change
// beyond what that compile read.
TEST(AssistMode, CompilesOnlyWhenAChangeCanMatter) {
  Session s(true);
  s.host.keys.type("GOTO 5\rHIGH 1");
  uint32_t typed = 0, moved = 0;
  std::string one;
  s.at_waits.push_back([&] {
    typed = s.assist().compiles();
    one = s.note();
    s.host.keys.key(key::Up).key(key::Down).key(key::Home).key(key::End);
  });
  s.at_waits.push_back([&] {
    moved = s.assist().compiles();
    s.host.keys.type(" 2");
  });
  s.run();
  EXPECT_GE(typed, 1u);
  EXPECT_EQ(moved, typed);
  // The other: HIGH 1 follows the GOTO with no label between.
  EXPECT_EQ(one, "Line 1: Expected an address symbol (+1 more)");
  EXPECT_EQ(s.note(), "Line 1: Expected an address symbol (+2 more)");
  EXPECT_EQ(s.assist().compiles(), typed + 1);
  const uint8_t e = s.syntax(SyntaxRole::Error), p = s.syntax(SyntaxRole::Plain);
  EXPECT_EQ(s.row_attrs(0, 8),
            (std::vector<uint8_t>{s.syntax(SyntaxRole::Keyword), s.syntax(SyntaxRole::Keyword),
                                  s.syntax(SyntaxRole::Keyword), s.syntax(SyntaxRole::Keyword), p,
                                  e, p, s.colour(ColourRole::EditText)}));

  // 600 lines that are each an error: the compile stops counting at 500.
  Session t(true);
  std::string many;
  for (int i = 0; i < 600; ++i) many += "5\r";
  t.host.keys.type(many);
  uint32_t counted = 0, below = 0;
  std::string stopped;
  t.at_waits.push_back([&] {
    counted = t.assist().compiles();
    stopped = t.note();
    t.host.keys.type("x");
  });
  t.at_waits.push_back([&] {
    below = t.assist().compiles();
    t.host.keys.key(key::CtrlPgUp).type("'");
  });
  t.run();
  EXPECT_EQ(stopped.rfind("1: Expected a direct", 0), 0u) << stopped;
  EXPECT_EQ(stopped.substr(stopped.size() - 15), " (+499 or more)") << stopped;
  EXPECT_EQ(below, counted);
  EXPECT_EQ(t.assist().compiles(), counted + 1);
  EXPECT_EQ(t.note().rfind("2: ", 0), 0u) << t.note();
}

// Alt-H off gives the screen of a session that never had assist mode, cell
// for cell; Alt-H on and off again changes nothing either.
TEST(AssistMode, OffTheScreenIsTheOneWithoutIt) {
  const std::string source = "SYMBOL led = 1\rloop: HIGH led ' on\rGOTO lop\rDEBUG \"ab";
  Session plain(false);
  plain.host.keys.type(source).key(key::Home);
  plain.run();

  Session was_on(true);
  was_on.host.keys.type(source).key(key::Home).key(key::AltH);
  was_on.run();
  EXPECT_EQ(was_on.host.screen.grid, plain.host.screen.grid);
  EXPECT_FALSE(was_on.program->editor.assist.on);

  Session twice(false);
  twice.host.keys.type(source).key(key::AltH).key(key::Home).key(key::AltH);
  twice.run();
  EXPECT_EQ(twice.host.screen.grid, plain.host.screen.grid);
}

// The error box, the selection it leaves and the editor after it are those
// of the mode off; only the text behind the box is coloured.
TEST(AssistMode, AltRShowsTheSameBoxInBothModes) {
  std::vector<Cell> boxes[2];
  EditorState after[2];
  for (int on = 0; on < 2; ++on) {
    Session s(on == 1);
    s.host.keys.type("HIGH 1\rGOTO nowhere\rLOW 1").key(key::AltR);
    s.at_waits.push_back([&] {
      const DialogBox& box = s.program->console.box;
      for (int r = box.origin_row - 1; r <= box.origin_row + box.height; ++r)
        for (int c = box.origin_col.value() - 2; c < box.origin_col.value() + box.width + 2; ++c)
          boxes[on].push_back(s.host.screen.at(r, c));
      s.host.keys.key(' ');
    });
    s.run();
    after[on] = s.program->editor.state;
  }
  EXPECT_EQ(boxes[0], boxes[1]);
  EXPECT_EQ(after[0].cursor, after[1].cursor);
  EXPECT_EQ(after[0].anchor, after[1].anchor);
  EXPECT_EQ(after[0].selection_count, after[1].selection_count);
}

// Alt-H saves the choice; the next brimo starts in it. Settings that cannot
// be read as settings are the default.
TEST(AssistMode, AltHIsKeptForTheNextRun) {
  testing::TempDir dir;
  disk::SettingsFile file(dir.path + "/brimo");
  {
    ScriptedHost host;
    host.settings_store = &file;
    Program program(host);
    host.keys.type("HIGH 1").key(key::AltH);
    EXPECT_THROW(run_program(program, "\r"), testing::ScriptEnd);
    EXPECT_TRUE(program.editor.assist.on);
    EXPECT_EQ(host.screen.text(1, 21, 5), "EEPRO");
  }
  EXPECT_EQ(dir.read("brimo/settings"), "# brimo settings\nassist = on\n");
  for (const char* saved : {"assist = on\n", "assist=on", "garbage\n", "assist = yes\n"}) {
    SCOPED_TRACE(saved);
    dir.write("brimo/settings", saved);
    ScriptedHost host;
    host.settings_store = &file;
    Program program(host);
    host.keys.type("HIGH 1");
    EXPECT_THROW(run_program(program, "\r"), testing::ScriptEnd);
    const bool on = std::string(saved).find("on") != std::string::npos;
    EXPECT_EQ(program.editor.assist.on, on);
    EXPECT_EQ(host.screen.text(1, 20, 10), on ? " EEPROM: p" : std::string(10, ' '));
  }
  // Alt-H again: off, and saved so.
  dir.write("brimo/settings", "assist = on\n");
  {
    ScriptedHost host;
    host.settings_store = &file;
    Program program(host);
    host.keys.key(key::AltH);
    EXPECT_THROW(run_program(program, "\r"), testing::ScriptEnd);
    EXPECT_FALSE(program.editor.assist.on);
  }
  EXPECT_EQ(dir.read("brimo/settings"), "# brimo settings\nassist = off\n");
}

}  // namespace
}  // namespace brimo
