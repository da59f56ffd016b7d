#pragma once
// Assist mode: the text coloured by what the compiler reads in it, and on
// the menu line what the compiler says about the text, its first error or
// how the program uses the EEPROM. Off by default, and then the editor
// screen is exactly the one without it. The application supplies what the
// compiler says (AssistSource); the redraw asks for it and shows it.
#include <cstdint>
#include <memory>
#include <string_view>

#include "editor/line_counter.hh"
#include "editor/text_buffer.hh"
#include "text/syntax_role.hh"

namespace brimo {

// What the compiler last said about the whole text.
struct AssistNote {
  enum class Kind : uint8_t { None, Error, Warning, EepromUse };
  Kind kind = Kind::None;
  // The first error (as the error box shows it), else the first warning, and
  // its line from 1.
  std::string_view message;
  uint32_t line = 0;
  uint32_t column = 0;
  // How many other errors and warnings the compile found; `more_beyond`:
  // it stopped counting there.
  uint32_t others = 0;
  bool more_beyond = false;
  // A text with neither: the EEPROM's 256 bytes as the program uses them.
  int program_bytes = 0;
  int data_bytes = 0;
  int free_bytes = 0;
};

struct Assist;

class AssistSource {
 public:
  // Brings the note, the cursor's place and the roles of the positions of
  // the `rows` lines from top_line on (their line ends included) up to date
  // with the text. May clear the text's change mark, having taken note of it.
  virtual void describe(TextBuffer& text, uint16_t top_line, uint16_t rows, uint16_t cursor,
                        Assist& assist) = 0;

 protected:
  ~AssistSource() = default;
};

struct Assist {
  Assist() : roles(new SyntaxRole[65536]()) {}

  bool on = false;
  AssistSource* source = nullptr;
  // The role of each text position, the text's end included.
  std::unique_ptr<SyntaxRole[]> roles;
  AssistNote note;
  // The cursor's line and column, which the menu line shows beside the note.
  TextPlace cursor_place;
};

}  // namespace brimo
