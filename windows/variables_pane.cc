#include "windows/variables_pane.hh"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "image/variable_code.hh"

namespace brimo {

namespace {

constexpr int kSlot = 19;  // the cells of one variable: name, SYMBOL name, value
constexpr uint8_t kFirstByteCode = 32;
constexpr uint8_t kFirstWordCode = 50;

// The stepping keys as the pane names them.
struct KeyHint {
  std::string_view key, what;
};
constexpr KeyHint kKeyHints[] = {
    {"F7", "Into"},  {"F8", "Over"},  {"S-F8", "Out"},  {"F4", "Here"},   {"F9", "Go"},
    {"F6", "Pause"}, {"F5", "Speed"}, {"^F8", "Break"}, {"^F2", "Reset"},
};

struct Piece {
  std::string text;
  uint8_t attr;
};

// One variable, or a wider item, as pieces in their colours.
struct Item {
  int slots = 1;
  std::vector<Piece> pieces;
};

class PaneRows {
 public:
  PaneRows(Screen& screen, const PaneArea& area) : screen_(screen), area_(area) {
    blank_ = Cell{' ', screen.colour(ColourRole::DialogText)};
  }
  bool full() const { return next_row_ >= area_.rows; }
  // Starts the next row, blank.
  void begin_row() {
    cells_.fill(blank_);
    col_ = 1;
  }
  void put(std::string_view text, uint8_t attr) {
    for (char c : text) {
      if (col_ < area_.columns) cells_[size_t(col_)] = Cell{uint8_t(c), attr};
      ++col_;
    }
  }
  int col() const { return col_; }
  void to_col(int col) { col_ = col; }
  void end_row() {
    if (full()) return;
    screen_.put_cells(uint8_t(area_.row + next_row_), area_.col, cells_.data(), area_.columns);
    ++next_row_;
  }
  // Blanks the rows left.
  void finish() {
    while (!full()) {
      begin_row();
      end_row();
    }
  }

 private:
  Screen& screen_;
  const PaneArea& area_;
  Cell blank_;
  std::array<Cell, 256> cells_{};
  int col_ = 1;
  int next_row_ = 0;
};

std::string padded(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

std::string right(unsigned value, size_t width) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// "%00000101", or for 16 bits "%00000000 00000101".
std::string binary(unsigned value, int bits) {
  std::string s = "%";
  for (int b = bits - 1; b >= 0; --b) {
    s += (value >> b) & 1 ? '1' : '0';
    if (b == 8) s += ' ';
  }
  return s;
}

}  // namespace

void draw_variables_pane(Screen& screen, const PaneArea& area, const platform::BoardView& view,
                         const ModuleProgram& program, const std::optional<ModuleRam>& before) {
  const uint8_t text = screen.colour(ColourRole::DialogText);
  const uint8_t key = screen.colour(ColourRole::DialogKey);
  const uint8_t value = screen.stepping().attr(StepRole::PaneValue);
  const uint8_t changed = screen.stepping().attr(StepRole::PaneChanged);
  const ModuleRam& ram = view.ram;
  auto byte_changed = [&](int k) { return before && (*before)[size_t(k)] != ram[size_t(k)]; };
  PaneRows rows(screen, area);

  // The keys, as many rows as they take.
  rows.begin_row();
  for (const KeyHint& hint : kKeyHints) {
    const int width = int(hint.key.size() + 1 + hint.what.size());
    if (rows.col() > 1 && rows.col() + 1 + width > area.columns) {
      rows.end_row();
      rows.begin_row();
    }
    if (rows.col() > 1) rows.put(" ", text);
    rows.put(hint.key, key);
    rows.put(" ", text);
    rows.put(hint.what, text);
  }
  rows.end_row();

  // The variables, in slots of a fixed width.
  std::vector<Item> items;
  auto variable = [&](uint8_t code, unsigned v, bool is_changed, const std::string& shown) {
    const image::Variable& var = image::decode_variable(code);
    Item item;
    item.pieces.push_back({padded(var.name.view(), 5) + padded(program.names.of(code), 7), text});
    item.pieces.push_back({" ", text});
    item.pieces.push_back({shown.empty() ? right(v, 5) : shown, is_changed ? changed : value});
    items.push_back(item);
  };
  for (int b = 0; b < 14; ++b)
    variable(uint8_t(kFirstByteCode + 2 + b), ram[size_t(b) + 2], byte_changed(2 + b), {});
  for (int half = 0; half < 2; ++half) {
    Item item;
    item.pieces.push_back({half == 0 ? "PINS " : "DIRS ", text});
    item.pieces.push_back({binary(ram[size_t(half)], 8), byte_changed(half) ? changed : value});
    items.push_back(item);
  }
  for (int w = 0; w < 7; ++w)
    variable(uint8_t(kFirstWordCode + 2 * w),
             unsigned(ram[size_t(w) * 2 + 2] | ram[size_t(w) * 2 + 3] << 8),
             byte_changed(2 + 2 * w) || byte_changed(3 + 2 * w), {});
  for (uint8_t code = 0; code < kFirstByteCode; ++code) {
    if (program.names.of(code).empty()) continue;
    const image::Variable& var = image::decode_variable(code);
    const unsigned bit = (ram[size_t(var.byte())] >> var.bit()) & 1;
    const bool bit_changed = before && (((*before)[size_t(var.byte())] >> var.bit()) & 1) != bit;
    variable(code, bit, bit_changed, right(bit, 5));
  }
  {
    Item bits;
    bits.slots = 2;
    bits.pieces.push_back({"BIT15-0 ", text});
    bits.pieces.push_back({binary(unsigned(ram[2] | ram[3] << 8), 16),
                           byte_changed(2) || byte_changed(3) ? changed : value});
    items.push_back(bits);
  }
  {
    Item stack;
    stack.slots = 2;
    std::string lines;
    for (int i = view.return_count - 1; i >= 0; --i) {
      const std::optional<uint16_t> line = statement_line(program, view.returns[size_t(i)]);
      lines += ' ';
      lines += line ? std::to_string(*line) : "?";
    }
    stack.pieces.push_back(
        {view.return_count ? "GOSUB returns to" : "No GOSUB to return from", text});
    if (view.return_count) stack.pieces.push_back({lines, value});
    items.push_back(stack);
  }

  const int per_row = std::max(1, (area.columns - 1) / kSlot);
  int slot = 0;
  bool open = false;
  for (const Item& item : items) {
    if (!open || slot + item.slots > per_row) {
      if (open) rows.end_row();
      open = false;
      if (rows.full()) break;
      rows.begin_row();
      open = true;
      slot = 0;
    }
    rows.to_col(1 + slot * kSlot);
    for (const Piece& p : item.pieces) rows.put(p.text, p.attr);
    slot += item.slots;
  }
  if (open) rows.end_row();
  rows.finish();
}

}  // namespace brimo
