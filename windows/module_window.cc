#include "windows/module_window.hh"

#include <algorithm>
#include <cstdio>

#include "console/key_list_box.hh"
#include "console/line_field.hh"
#include "windows/plot_window.hh"
#include "windows/pot_turn.hh"
#include "windows/timeline_window.hh"

namespace brimo {

namespace {

using namespace std::chrono_literals;
using platform::BoardState;
using platform::BoardView;

constexpr uint8_t kWidth = kModuleWindowWidth;
// Heights: the least a 16-row screen takes, the least with the map and the
// panes below it, the most.
constexpr uint8_t kLeastHeight = 12;
constexpr uint8_t kFullHeight = 14;
constexpr uint8_t kMostHeight = 20;

// Rows of the content.
constexpr uint8_t kHeaderRow = 0;
constexpr uint8_t kFirstPinRow = 1;
constexpr uint8_t kStateRow = 9;
constexpr uint8_t kFirstPaneRow = 10;
constexpr uint8_t kPaneNameWidth = 7;  // the pane's name, and its text after it
// Where a short window puts its panes: right of the pins, in place of the map.
constexpr Column kSidePaneCol(21);
constexpr uint8_t kSidePaneRows = 4;

// Columns of the pins' table.
constexpr uint8_t kPinsWidth = 19;
constexpr Column kPinCol(1);
constexpr Column kDirCol(4);
constexpr Column kLevelCol(9);
constexpr Column kLampCol(11);
constexpr Column kSweepCol(13);
constexpr Column kPotCol(14);  // five digits, right-aligned
constexpr uint8_t kPotDigits = 5;

// The EEPROM map: a legend row, then eight rows of 32 bytes, each two rows
// of the 16 x 16 map side by side with a blank column between them, after
// the rows' first address.
constexpr Column kMapCol(21);

constexpr uint8_t kLampLit = 0xDB;   // a full block
constexpr uint8_t kLampDark = 0x09;  // a ring
// The lamp glows in the red of the download bar's program cells.
constexpr ColourRole kLampRole = ColourRole::ProgressProgram;
constexpr uint8_t kSweepMark = 0x12;  // an up-down arrow
constexpr uint8_t kProgramCell = 0xDB;
constexpr uint8_t kDataCell = 0xB1;
constexpr uint8_t kFreeCell = 0xFA;

constexpr uint64_t kTenthNs = 100'000'000;
// While the window is open it follows the board closely: no wait ends
// sooner than this after the last look.
constexpr WakePace kFollowPace{20ms, std::nullopt};
constexpr auto kTickEvery = 100ms;

// The hints stand left of the window's title.
constexpr uint8_t kTitleCol = 54;

// The hint row names the keys used most; F1 lists them all.
std::array<PlacedRun, 11> simulated_hints(uint8_t row) {
  return {{{Column(0), row, ColourRole::DialogKey, "0-7"},
           {Column(3), row, ColourRole::DialogText, " Flip  "},
           {Column(10), row, ColourRole::DialogKey, "SPC"},
           {Column(13), row, ColourRole::DialogText, " Press  "},
           {Column(21), row, ColourRole::DialogKey, "\x1B\x1A\x18\x19"},
           {Column(25), row, ColourRole::DialogText, " Pin/Pot  "},
           {Column(35), row, ColourRole::DialogKey, "F1"},
           {Column(37), row, ColourRole::DialogText, " Keys  "},
           {Column(44), row, ColourRole::DialogKey, "ESC"},
           {Column(47), row, ColourRole::DialogText, " Exit"},
           {Column(kTitleCol), row, ColourRole::TitleText, "Module"}}};
}
// Every key of the simulated board's window, as F1 lists them.
constexpr KeyLine kSimulatedKeys[] = {
    {"0-7", "flip the outside level on that pin"},
    {"Space", "press the chosen pin for 0.15 s"},
    {"Left, Right", "choose the pin"},
    {"Up +, Down -", "turn its pot by 10"},
    {"PgUp, PgDn", "turn its pot by 100"},
    {"Home, End", "turn its pot to 0, to 1200"},
    {"Enter", "type its pot's reading"},
    {"R", "reset every input and pot"},
    {"K", "keep inputs and pots on download"},
    {"S", "send text to SERIN"},
    {"T", "the timeline of the pins"},
    {"G", "the graph of a DEBUG value"},
    {"F1", "this list"},
    {"Esc", "close the window"},
};

constexpr std::string_view kNeedsSimulated =
    "The timeline (T) and graph (G) need the simulated module.";

// Shown at the state row's end while a download keeps the inputs and pots.
constexpr std::string_view kKeptMark = "Inputs kept";

std::array<PlacedRun, 3> real_hints(uint8_t row) {
  return {{{Column(0), row, ColourRole::DialogKey, "ESC"},
           {Column(3), row, ColourRole::DialogText, " Exit"},
           {Column(kTitleCol), row, ColourRole::TitleText, "Module"}}};
}

bool running(BoardState state) {
  return state == BoardState::Running || state == BoardState::Sleeping ||
         state == BoardState::Napping || state == BoardState::WaitingSerial;
}

}  // namespace

std::string module_state_text(const ModuleProgram& program, const BoardView& view) {
  const std::string time = module_time_text(view.module_ns / kTenthNs);
  switch (view.state) {
    case BoardState::NoProgram:
      return view.program == 0 ? "No program downloaded" : "Not running";
    case BoardState::Running:
      return "Running for " + time;
    case BoardState::Sleeping:
      return "Running for " + time + ", sleeping";
    case BoardState::Napping:
      return "Running for " + time + ", napping";
    case BoardState::WaitingSerial:
      return "Running for " + time + ", waiting for SERIN";
    case BoardState::Ended:
      return "Ended after " + time;
    case BoardState::Stopped:
      return "Stopped after " + time + ": " + stop_text(program, view);
    case BoardState::Halted:
      return "Halted after " + time + " " + halt_text(program, view);
  }
  return {};
}

SerialRows serial_rows(std::span<const uint8_t> bytes, int rows, int width) {
  SerialRows out;
  rows = std::clamp(rows, 0, kMaxSerialRows);
  width = std::clamp(width, 1, kSerialColumns);
  if (rows == 0) return out;
  // The rows in a ring; `open` when the newest row takes more characters.
  int newest = -1;
  bool open = false;
  auto start_row = [&] {
    newest = (newest + 1) % rows;
    out.length[size_t(newest)] = 0;
    out.count = std::min(out.count + 1, rows);
    open = true;
  };
  // The line end just met, while the other one of a pair may still follow.
  uint8_t unpaired = 0;
  for (uint8_t b : bytes) {
    if (b == '\r' || b == '\n') {
      // CR LF (or LF CR) is one line end; a line end with no text after it
      // opens no row.
      if (unpaired != 0 && unpaired != b) {
        unpaired = 0;
        continue;
      }
      if (!open) start_row();
      open = false;
      unpaired = b;
      continue;
    }
    unpaired = 0;
    if (!open || out.length[size_t(newest)] == width) start_row();
    out.text[size_t(newest)][out.length[size_t(newest)]++] = b;
  }
  // Oldest first.
  SerialRows ordered;
  ordered.count = out.count;
  for (int i = 0; i < out.count; ++i) {
    const int from = (newest - out.count + 1 + i + rows) % rows;
    ordered.text[size_t(i)] = out.text[size_t(from)];
    ordered.length[size_t(i)] = out.length[size_t(from)];
  }
  return ordered;
}

std::optional<uint16_t> pot_value(const uint8_t* typed) {
  std::string_view text(reinterpret_cast<const char*>(typed));
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + uint32_t(c - '0');
    if (value > 65535) return std::nullopt;
  }
  return uint16_t(value);
}

ModuleWindow::ModuleWindow(Console& console, platform::ModuleBoard* board, ModuleDesk& desk,
                           std::string_view link_notice)
    : console_(console),
      board_(board),
      desk_(desk),
      link_notice_(link_notice),
      height_(kLeastHeight),
      debug_rows_(kSidePaneRows),
      serial_rows_(kSidePaneRows),
      debug_text_(kSidePaneRows) {
  // The tallest box that open_box centres within the screen.
  const int rows = console.screen.rows();
  for (int h = kMostHeight; h > kLeastHeight; --h) {
    const int top = rows / 2 - h / 2;
    if (top >= 0 && top + h + 1 <= rows - 1) {
      height_ = uint8_t(h);
      break;
    }
  }
  side_panes_ = height_ < kFullHeight;
  if (!side_panes_) {
    const int extra = height_ - kFullHeight;
    debug_rows_ = uint8_t(1 + extra / 2);
    serial_rows_ = uint8_t(1 + extra - extra / 2);
  }
  debug_text_ = DebugText(debug_rows_);
}

void ModuleWindow::open() {
  const uint8_t hint_row = uint8_t(height_ - 1);
  if (board_) {
    console_.open_box(kWidth, height_, simulated_hints(hint_row));
  } else {
    console_.open_box(kWidth, height_, real_hints(hint_row));
  }
  drawn_ = false;
  refresh();
}

void ModuleWindow::print_row(Column col, uint8_t row, uint8_t width, std::string_view text,
                             ColourRole role) {
  console_.at_box(col, row);
  console_.set_colour(role);
  for (uint8_t i = 0; i < width; ++i) console_.put_char(i < text.size() ? uint8_t(text[i]) : ' ');
}

ModulePicture ModuleWindow::picture() {
  ModulePicture p;
  if (!board_) return p;
  p.view = board_->view();
  p.view.module_ns /= kTenthNs;
  // What the window does not show does not make it draw again.
  p.view.ram = {};
  p.view.returns = {};
  p.view.return_count = 0;
  p.view.speed = {};
  p.pin = desk_.pin;
  return p;
}

bool ModuleWindow::stale() {
  return board_ && picture() != shown_;
}

bool ModuleWindow::ticking() const {
  if (!board_) return false;
  if (running(shown_.view.state)) return true;
  // A halted program's surroundings stand still with it.
  if (shown_.view.state == BoardState::Halted) return false;
  // A sweeping pot moves, and a press is let go, without the program.
  return std::any_of(shown_.view.pins.begin(), shown_.view.pins.end(),
                     [](const platform::BoardPin& pin) { return pin.pot_sweeps || pin.pressed; });
}

bool ModuleWindow::refresh() {
  if (!board_) {
    if (drawn_) return false;
    draw_real();
    drawn_ = true;
    return true;
  }
  ModulePicture p = picture();
  if (drawn_ && p == shown_) return false;
  draw(p);
  shown_ = p;
  drawn_ = true;
  // What the window shows the user has been told.
  if (p.view.state == BoardState::Stopped) desk_.told_stop = p.view.program;
  return true;
}

void ModuleWindow::draw(const ModulePicture& p) {
  draw_pins(p);
  draw_eeprom(kMapCol, kHeaderRow, !side_panes_);
  draw_state(p);
  draw_debug(p);
  draw_serial();
}

Column ModuleWindow::pane_col() const {
  return side_panes_ ? kSidePaneCol : Column(0);
}

uint8_t ModuleWindow::debug_row() const {
  return side_panes_ ? kFirstPinRow : kFirstPaneRow;
}

uint8_t ModuleWindow::serial_row() const {
  return uint8_t(debug_row() + debug_rows_);
}

int ModuleWindow::serial_width() const {
  return side_panes_ ? DebugText::kColumns : kSerialColumns;
}

void ModuleWindow::draw_pins(const ModulePicture& p) {
  print_row(Column(0), kHeaderRow, kPinsWidth, "Pin Dir Level   Pot", ColourRole::DialogText);
  for (int pin = 0; pin < platform::kBoardPins; ++pin) {
    const platform::BoardPin& b = p.view.pins[size_t(pin)];
    const uint8_t row = uint8_t(kFirstPinRow + pin);
    const bool chosen = pin == p.pin;
    print_row(Column(0), row, kPinsWidth, "", ColourRole::DialogText);
    console_.at_box(kPinCol, row);
    console_.set_colour(chosen ? ColourRole::DialogChoice : ColourRole::DialogKey);
    console_.put_char(uint8_t('0' + pin));
    print_row(kDirCol, row, 3, b.output ? "out" : "in", ColourRole::DialogText);
    console_.at_box(kLevelCol, row);
    console_.put_char(b.level ? '1' : '0');
    console_.at_box(kLampCol, row);
    const bool lit = b.output && b.level;
    console_.set_colour(lit ? kLampRole : ColourRole::DialogText);
    console_.put_char(lit ? kLampLit : kLampDark);
    console_.set_colour(ColourRole::DialogText);
    console_.at_box(kSweepCol, row);
    console_.put_char(b.pot_sweeps ? kSweepMark : ' ');
    char digits[8];
    std::snprintf(digits, sizeof digits, "%5u", unsigned(b.pot));
    print_row(kPotCol, row, kPotDigits, digits,
              chosen ? ColourRole::DialogChoice : ColourRole::DialogText);
  }
}

void ModuleWindow::draw_eeprom(Column col, uint8_t legend_row, bool with_map) {
  const ModuleProgram& program = desk_.program;
  if (!program.downloaded) {
    print_row(col, legend_row, uint8_t(kWidth - col.value()), "EEPROM: no download yet",
              ColourRole::DialogText);
  } else {
    const EepromUse& m = program.eeprom;
    console_.at_box(col, legend_row);
    auto part = [&](uint8_t cell, ColourRole role, int count, const char* what) {
      console_.set_colour(role);
      console_.put_char(cell);
      console_.set_colour(ColourRole::DialogText);
      console_.put_char(' ');
      console_.print_text(std::to_string(count));
      console_.put_char(' ');
      console_.print_text(what);
    };
    part(kProgramCell, ColourRole::ProgressProgram, m.program_bytes, "program  ");
    part(kDataCell, ColourRole::DialogKey, m.data_bytes, "data  ");
    part(kFreeCell, ColourRole::DialogText, m.free_bytes, "free");
    while (console_.screen.out_col() < console_.box.origin_col + kWidth) console_.put_char(' ');
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int line = 0; with_map && line < 8; ++line) {
    const uint8_t row = uint8_t(legend_row + 1 + line);
    console_.at_box(col, row);
    console_.set_colour(ColourRole::DialogText);
    console_.put_char(uint8_t(kHex[size_t(line) * 2]));
    console_.put_char('0');
    console_.put_char(' ');
    console_.put_char(' ');
    for (int i = 0; i < 32; ++i) {
      if (i == 16) {
        console_.set_colour(ColourRole::DialogText);
        console_.put_char(' ');
      }
      const EepromByte use =
          program.downloaded ? program.eeprom.at[size_t(line) * 32 + size_t(i)] : EepromByte::Free;
      switch (use) {
        case EepromByte::Program:
          console_.set_colour(ColourRole::ProgressProgram);
          console_.put_char(kProgramCell);
          break;
        case EepromByte::Data:
          console_.set_colour(ColourRole::DialogKey);
          console_.put_char(kDataCell);
          break;
        case EepromByte::Free:
          console_.set_colour(ColourRole::DialogText);
          console_.put_char(kFreeCell);
          break;
      }
    }
    console_.set_colour(ColourRole::DialogText);
    while (console_.screen.out_col() < console_.box.origin_col + kWidth) console_.put_char(' ');
  }
}

void ModuleWindow::draw_state(const ModulePicture& p) {
  BoardView view = p.view;
  view.module_ns *= kTenthNs;
  const ColourRole role =
      view.state == BoardState::Stopped ? ColourRole::ErrorText : ColourRole::DialogText;
  const std::string state = module_state_text(desk_.program, view);
  if (!view.keep_inputs) {
    print_row(Column(0), kStateRow, kWidth, state, role);
    return;
  }
  const auto mark_col = uint8_t(kWidth - kKeptMark.size());
  print_row(Column(0), kStateRow, uint8_t(mark_col - 2), state, role);
  print_row(Column(uint8_t(mark_col - 2)), kStateRow, 2, "", ColourRole::DialogText);
  print_row(Column(mark_col), kStateRow, uint8_t(kKeptMark.size()), kKeptMark,
            ColourRole::DialogChoice);
}

void ModuleWindow::draw_debug(const ModulePicture& p) {
  const uint32_t records = p.view.records;
  const uint32_t kept = std::min<uint32_t>(records, platform::ModuleBoard::kRecordsKept);
  uint32_t from = records - kept;
  // Only the records not rendered yet, while the program is the same one
  // and they are all still kept; otherwise everything kept, afresh.
  if (p.view.program == debug_program_ && debug_records_ <= records && debug_records_ >= from) {
    from = debug_records_;
  } else {
    debug_text_.clear();
  }
  for (uint32_t i = from; i < records; ++i) {
    ModuleRecord record;
    if (board_->record(i, record.bytes)) render_record(debug_text_, desk_.program.debug, record);
  }
  debug_program_ = p.view.program;
  debug_records_ = records;
  for (uint8_t r = 0; r < debug_rows_; ++r) {
    const uint8_t row = uint8_t(debug_row() + r);
    print_row(pane_col(), row, kPaneNameWidth, r == 0 ? "DEBUG" : "", ColourRole::DialogText);
    for (uint8_t ch : debug_text_.row(r)) console_.put_char(ch);
    while (console_.screen.out_col() < console_.box.origin_col + kWidth) console_.put_char(' ');
  }
}

void ModuleWindow::draw_serial() {
  std::array<uint8_t, platform::ModuleBoard::kSerialKept> bytes{};
  const int count = board_->serial_out(bytes);
  const SerialRows rows = brimo::serial_rows(std::span<const uint8_t>(bytes.data(), size_t(count)),
                                             serial_rows_, serial_width());
  for (int r = 0; r < serial_rows_; ++r) {
    const uint8_t row = uint8_t(serial_row() + r);
    print_row(pane_col(), row, kPaneNameWidth, r == 0 ? "SEROUT" : "", ColourRole::DialogText);
    const int length = r < rows.count ? rows.length[size_t(r)] : 0;
    for (int i = 0; i < serial_width(); ++i)
      console_.put_char(i < length ? rows.text[size_t(r)][size_t(i)] : ' ');
  }
}

void ModuleWindow::draw_real() {
  print_row(Column(0), 0, kWidth, "Module link: " + link_notice_, ColourRole::DialogText);
  print_row(Column(0), 1, kWidth, "The pins are not visible on real hardware.",
            ColourRole::DialogText);
  std::string last = "No program downloaded";
  if (desk_.program.downloaded) {
    char port[8];
    std::snprintf(port, sizeof port, "0x%03X", unsigned(desk_.program.port));
    last = "Last download: the port at " + std::string(port) + ", its EEPROM use:";
  }
  print_row(Column(0), 2, kWidth, last, ColourRole::DialogText);
  // The map and its legend as on the simulated board, below the words, when
  // the box has the rows.
  draw_eeprom(Column(0), 3, height_ >= kFullHeight);
}

bool ModuleWindow::edit_on_hint_row(std::string_view label, uint8_t* buffer, uint8_t size) {
  const uint8_t hint_row = uint8_t(height_ - 1);
  const auto field_col = uint8_t(label.size() + 1);
  print_row(Column(0), hint_row, field_col, label, ColourRole::DialogKey);
  print_row(Column(field_col), hint_row, uint8_t(kTitleCol - field_col), "",
            ColourRole::DialogText);
  console_.at_box(Column(field_col), hint_row);
  const FieldResult result = edit_field(console_, buffer, size, FieldMode::Text);
  print_row(Column(0), hint_row, kTitleCol, "", ColourRole::DialogText);
  console_.print_placed(simulated_hints(hint_row));
  drawn_ = false;
  return result == FieldResult::Accepted;
}

void ModuleWindow::edit_serin() {
  if (!edit_on_hint_row("SERIN", desk_.serin.data(), ModuleDesk::kSerinLength)) return;
  std::array<uint8_t, ModuleDesk::kSerinLength> bytes{};
  size_t n = 0;
  // A line end typed in the field (Ctrl-Enter) goes out as a carriage return.
  for (; n < bytes.size() && desk_.serin[n] != 0; ++n)
    bytes[n] = desk_.serin[n] == '\n' ? uint8_t('\r') : desk_.serin[n];
  if (n > 0) board_->send_serial(std::span<const uint8_t>(bytes.data(), n));
}

void ModuleWindow::edit_pot() {
  const uint8_t pin = desk_.pin;
  std::array<char, kPotDigits + 1> field{};
  std::snprintf(field.data(), field.size(), "%u", unsigned(board_->view().pins[pin].pot));
  const std::string label = "POT " + std::to_string(pin);
  auto* bytes = reinterpret_cast<uint8_t*>(field.data());
  if (!edit_on_hint_row(label, bytes, kPotDigits)) return;
  if (const std::optional<uint16_t> raw = pot_value(bytes)) board_->set_pot(pin, *raw);
}

void ModuleWindow::list_keys() {
  show_key_list(console_, kSimulatedKeys, kWidth, height_);
  open();
}

bool ModuleWindow::key(KeyCode code) {
  if (code == key::Esc) return false;
  const bool over_time = code == 'T' || code == 't' || code == 'G' || code == 'g';
  if (!board_) {
    // The PC sees neither the pins of a real module nor when its records
    // were sent.
    if (over_time) {
      // A row apart below the map or the legend, else in place of the
      // words on the pins.
      uint8_t row = height_ >= kFullHeight ? 13 : 5;
      if (row > height_ - 3) row = 1;
      print_row(Column(0), row, kWidth, kNeedsSimulated, ColourRole::DialogText);
    }
    return true;
  }
  uint8_t& pin = desk_.pin;
  if (code >= '0' && code <= '7') {
    const int flipped = code - '0';
    board_->set_outside_level(flipped, !board_->view().pins[size_t(flipped)].outside);
  } else if (code == key::Space) {
    board_->press(pin);
  } else if (code == key::Left) {
    pin = uint8_t((pin + 7) % 8);
  } else if (code == key::Right) {
    pin = uint8_t((pin + 1) % 8);
  } else if (const std::optional<uint16_t> raw = turned_pot(code, board_->view().pins[pin].pot)) {
    board_->set_pot(pin, *raw);
  } else if (code == key::Enter) {
    edit_pot();
  } else if (code == 'R' || code == 'r') {
    board_->reset_inputs();
  } else if (code == 'K' || code == 'k') {
    board_->keep_inputs(!board_->view().keep_inputs);
  } else if (code == 'S' || code == 's') {
    edit_serin();
  } else if (over_time) {
    if (code == 'T' || code == 't')
      timeline_window(console_, *board_, desk_);
    else
      plot_window(console_, *board_, desk_);
    open();
  } else if (code == key::F1) {
    list_keys();
  }
  return true;
}

void module_window(Console& console, platform::ModuleBoard* board, ModuleDesk& desk,
                   std::string_view link_notice) {
  ModuleWindow window(console, board, desk, link_notice);
  window.open();
  for (;;) {
    window.refresh();
    WakePace pace = kFollowPace;
    if (window.ticking()) pace.max_gap = kTickEvery;
    const std::optional<KeyCode> code =
        console.wait_key_unless([&window] { return window.stale(); }, pace);
    if (code && !window.key(*code)) return;
  }
}

}  // namespace brimo
