#pragma once
// A Program over a scripted host, with helpers to set the text, script
// keys, run the editor loop to the end of the script and read the result.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/program.hh"
#include "console/colour_table.hh"
#include "console/key_code.hh"
#include "editor/editor_loop.hh"
#include "testing/scripted.hh"

namespace brimo::test {

// The text in a readable form: "\n" stands for the line separator.
inline std::string text_of(const TextBuffer& text) {
  std::string out;
  for (uint16_t p = 0; p < text.text_length(); ++p) {
    uint8_t ch = text.char_at(p);
    out.push_back(ch == kSeparator ? '\n' : char(ch));
  }
  return out;
}

inline void fill_text(TextBuffer& text, std::string_view content) {
  uint16_t p = text.text_length();
  for (char c : content) p = text.insert_char(p, c == '\n' ? kSeparator : uint8_t(c));
  text.modified = false;
}

class EditorScenario : public ::testing::Test {
 protected:
  explicit EditorScenario(uint8_t columns = 80, uint8_t rows = 25)
      : host(columns, rows), program(host) {
    program.console.screen.init_video();
  }

  // Sets the text and puts the cursor at a position.
  void given(std::string_view content, uint16_t cursor = 0) {
    fill_text(editor().text, content);
    editor().state.cursor = cursor;
  }

  testing::ScriptedKeyboard& keys() { return host.keys; }

  // Runs the loop until the script is used up.
  void run(GlobalKeys global_keys = {}) {
    GlobalKeyTable<Program> global_commands(program, global_keys);
    EXPECT_THROW(editor_loop(program.console, program.editor, program.files, global_commands),
                 testing::ScriptEnd);
  }

  Editor& editor() { return program.editor; }
  EditorState& state() { return program.editor.state; }
  std::string text() { return text_of(program.editor.text); }
  bool selection_live() { return state().selection_count != 0; }

  uint8_t colour(ColourRole role) const { return program.console.screen.colour(role); }
  const platform::Cell& cell(int row, int col) const { return host.screen.at(row, col); }
  // The attribute of a cell, as the colour role it is expected to show.
  bool shows(int row, int col, ColourRole role) const {
    return cell(row, col).attr == colour(role);
  }

  testing::ScriptedHost host;
  Program program;
};

}  // namespace brimo::test
