#pragma once
// Alt-M: the Module window, the module as a board on the desk. For the
// simulated module it shows the eight pins (direction, level, a lamp lit by
// a high output, the pot's reading) with the chosen pin, the EEPROM use of
// the last download, what the module is doing and for how long, and the
// last DEBUG rows and SEROUT text it sent; it follows the board live,
// redrawn when what it shows changes. Keys flip an input pin's outside
// level or press it for a moment, choose a pin, turn its pot (or type its
// reading), put every input and pot back, choose whether a download keeps
// them, and type text for SERIN; F1 lists them. For a real module it shows
// what brimo knows: the link and the last download's EEPROM use.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.hh"
#include "link/debug_text.hh"
#include "platform/module_board.hh"
#include "windows/module_desk.hh"

namespace brimo {

// The box: 60 columns, the 64 x 16 screen's largest, and as many rows as the
// screen gives, from 12 to 20. From 14 rows on the EEPROM map stands right
// of the pins and the DEBUG and SEROUT rows below them, from one each up to
// four; a shorter box has four of each in the map's place and shows the
// EEPROM use by its counts.
inline constexpr uint8_t kModuleWindowWidth = 60;

// What the window shows of the board, so that it is drawn again only when
// some of that changes.
struct ModulePicture {
  platform::BoardView view;  // with module_ns in tenths of a second
  uint8_t pin = 0;
  friend bool operator==(const ModulePicture&, const ModulePicture&) = default;
};

class ModuleWindow {
 public:
  // `board` is null for a real module; `link_notice` names the link.
  ModuleWindow(Console& console, platform::ModuleBoard* board, ModuleDesk& desk,
               std::string_view link_notice);

  // Opens the box and draws everything.
  void open();
  // Reads the board and draws again when what is shown has changed; true
  // when it drew.
  bool refresh();
  // Acts on a key; false for the key that closes the window.
  bool key(KeyCode code);
  // Whether what is shown would change now.
  bool stale();
  // How often to look again even when the module does nothing visible:
  // while its time runs on or a pot sweeps (tenths of a second).
  bool ticking() const;

  uint8_t height() const { return height_; }
  bool side_panes() const { return side_panes_; }
  uint8_t debug_rows() const { return debug_rows_; }
  uint8_t serial_rows() const { return serial_rows_; }

 private:
  ModulePicture picture();
  void draw(const ModulePicture& p);
  void draw_pins(const ModulePicture& p);
  // The legend at a column of a row and, when asked for, the map in the
  // eight rows below.
  void draw_eeprom(Column col, uint8_t legend_row, bool with_map);
  // Where the panes stand.
  Column pane_col() const;
  uint8_t debug_row() const;
  uint8_t serial_row() const;
  int serial_width() const;
  void draw_state(const ModulePicture& p);
  void draw_debug(const ModulePicture& p);
  void draw_serial();
  void draw_real();
  // A field on the hint row after its label; true when accepted.
  bool edit_on_hint_row(std::string_view label, uint8_t* buffer, uint8_t size);
  void edit_serin();
  void edit_pot();
  void list_keys();
  void print_row(Column col, uint8_t row, uint8_t width, std::string_view text, ColourRole role);

  Console& console_;
  platform::ModuleBoard* board_;
  ModuleDesk& desk_;
  std::string link_notice_;
  uint8_t height_;
  bool side_panes_ = false;
  uint8_t debug_rows_;
  uint8_t serial_rows_;
  ModulePicture shown_;
  bool drawn_ = false;
  // The DEBUG rows, rendered again from the kept records when they change.
  DebugText debug_text_;
  uint32_t debug_program_ = 0;
  uint32_t debug_records_ = 0;
};

// The window until Esc.
void module_window(Console& console, platform::ModuleBoard* board, ModuleDesk& desk,
                   std::string_view link_notice);

// The state row: "Running for 12.3 s", "Stopped after 0.3 s: RETURN
// without GOSUB at line 12", ...
std::string module_state_text(const ModuleProgram& program, const platform::BoardView& view);

// A pot's reading as typed: 0 to 65535 in decimal, blanks around it
// allowed; nothing for anything else.
std::optional<uint16_t> pot_value(const uint8_t* typed);

// The last rows of SEROUT text, each up to `width` (at most kSerialColumns)
// bytes: CR, LF and CR LF end a line, a longer line goes on in the next row,
// and a line end after the last text starts no row of its own. Every other
// byte is a glyph.
inline constexpr int kSerialColumns = 53;
inline constexpr int kMaxSerialRows = 4;
struct SerialRows {
  std::array<std::array<uint8_t, kSerialColumns>, kMaxSerialRows> text{};
  std::array<uint8_t, kMaxSerialRows> length{};
  int count = 0;  // rows 0 to count - 1, oldest first
};
SerialRows serial_rows(std::span<const uint8_t> bytes, int rows, int width = kSerialColumns);

}  // namespace brimo
