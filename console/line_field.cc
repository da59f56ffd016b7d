#include "console/line_field.hh"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "console/dispatch_table.hh"

namespace brimo {

namespace {

// The state of one edit.
struct LineField {
  Console& console;
  uint8_t* buffer;
  uint8_t size;
  FieldMode mode;
  uint8_t cursor = 0;
  bool fresh = true;
  // File-name mode: the ".BAS" of a clear still stands right after the
  // cursor, and only characters have been typed in front of it since.
  bool offered = false;
  // A character fell off the end of the full field since the content was
  // last cleared or shortened (after which it is what the user sees).
  bool cut = false;
  std::array<uint8_t, 256> backup{};

  // The index of the first NUL, and at most the last cell: in a full field the
  // cursor can stand on the last cell but not after it.
  uint8_t end_position() const {
    uint8_t end = 0;
    while (end < size - 1 && buffer[end] != 0) ++end;
    return end;
  }

  static constexpr char kExtension[] = ".BAS";

  void clear() {
    cut = false;
    std::memset(buffer, 0, size);
    if (mode == FieldMode::FileName) {
      std::memcpy(buffer, kExtension, std::min<size_t>(4, size));
      offered = true;
    }
  }

  void insert(uint8_t ch) {
    if (fresh) clear();
    // A "." after the name's first character gives the name an extension of
    // its own (or a directory with one, as on the command line): the offered
    // one goes first, so that "prog.bas" stays PROG.BAS.
    if (offered && ch == '.' && cursor > 0) drop_offer();
    // The byte in the last cell falls off the end.
    if (buffer[size - 1] != 0) cut = true;
    std::memmove(buffer + cursor + 1, buffer + cursor, size_t(size - 1 - cursor));
    buffer[cursor] = ch;
    if (cursor < end_position()) ++cursor;
  }

  // The offer stands at the cursor, cut short where a long name pushed its
  // end out of the field.
  void drop_offer() {
    offered = false;
    const size_t n = std::min<size_t>(4, size_t(size - cursor));
    if (std::memcmp(buffer + cursor, kExtension, n) != 0) return;
    if (cursor + n < size && buffer[cursor + n] != 0) return;
    std::memset(buffer + cursor, 0, n);
  }

  void delete_at(uint8_t p) {
    cut = false;
    std::memmove(buffer + p, buffer + p + 1, size_t(size - 1 - p));
    buffer[size - 1] = 0;
  }
};

// What a key of the field's table does to the edit: go on, or end it.
using FieldStep = std::optional<FieldResult>;
using FieldKey = FieldStep (*)(LineField&);

constexpr FieldStep kGoOn = std::nullopt;

FieldStep key_tab(LineField& f) {
  if (f.mode == FieldMode::Text) f.insert('\t');
  return kGoOn;
}
FieldStep key_ctrl_enter(LineField& f) {
  if (f.mode == FieldMode::Text) f.insert('\n');
  return kGoOn;
}
FieldStep key_right(LineField& f) {
  if (f.cursor < f.end_position()) ++f.cursor;
  return kGoOn;
}
FieldStep key_left(LineField& f) {
  if (f.cursor > 0) --f.cursor;
  return kGoOn;
}
FieldStep key_backspace(LineField& f) {
  if (f.cursor > 0) f.delete_at(--f.cursor);
  return kGoOn;
}
FieldStep key_del(LineField& f) {
  f.delete_at(f.cursor);
  return kGoOn;
}
FieldStep key_shift_backspace(LineField& f) {
  f.cut = false;
  std::memmove(f.buffer, f.buffer + f.cursor, size_t(f.size - f.cursor));
  std::memset(f.buffer + (f.size - f.cursor), 0, f.cursor);
  f.cursor = 0;
  return kGoOn;
}
FieldStep key_shift_del(LineField& f) {
  f.cut = false;
  std::memset(f.buffer + f.cursor, 0, size_t(f.size - f.cursor));
  return kGoOn;
}
FieldStep key_ctrl_backspace(LineField& f) {
  f.clear();
  f.cursor = 0;
  return kGoOn;
}
FieldStep key_home(LineField& f) {
  f.cursor = 0;
  return kGoOn;
}
FieldStep key_end(LineField& f) {
  f.cursor = f.end_position();
  return kGoOn;
}
FieldStep key_esc(LineField& f) {
  std::memcpy(f.buffer, f.backup.data(), f.size);
  show_field(f.console, f.buffer, f.size, f.size);
  return FieldResult::Cancelled;
}
FieldStep key_enter(LineField& f) {
  show_field(f.console, f.buffer, f.size, f.size);
  return FieldResult::Accepted;
}

const DispatchEntry<FieldKey> kFieldKeys[] = {
    {key::Tab, key_tab},
    {key::CtrlEnter, key_ctrl_enter},
    {key::Right, key_right},
    {key::Left, key_left},
    {key::Backspace, key_backspace},
    {key::Del, key_del},
    {key::ShiftBackspace, key_shift_backspace},
    {key::shifted(key::Del), key_shift_del},
    {key::CtrlBackspace, key_ctrl_backspace},
    {key::Home, key_home},
    {key::End, key_end},
    {key::Esc, key_esc},
    {key::Enter, key_enter},
};

}  // namespace

void show_field(Console& console, const uint8_t* buffer, uint8_t size, uint8_t cursor) {
  for (int i = 0; i < size; ++i) {
    console.set_colour(i == cursor ? ColourRole::FieldCursor : ColourRole::FieldText);
    uint8_t ch = buffer[i];
    if (ch == '\n')
      ch = 0x19;  // down arrow
    else if (ch == ' ')
      ch = 0x07;  // bullet
    console.put_char(ch);
  }
  console.screen.move_to(console.screen.out_col() - size, console.screen.out_row());
}

FieldResult edit_field(Console& console, uint8_t* buffer, uint8_t size, FieldMode mode, bool* cut) {
  LineField f{console, buffer, size, mode};
  if (cut) *cut = false;
  std::memcpy(f.backup.data(), buffer, size);
  for (;;) {
    show_field(console, buffer, size, f.cursor);
    KeyCode code = console.wait_key();
    if (is_printable(code)) {
      uint8_t ch = uint8_t(code);
      if (mode == FieldMode::Text) {
        f.insert(ch);
      } else if (ch != ' ') {
        f.insert(console.cases.to_upper(ch));
      }
    } else if (const FieldKey* handler = dispatch(code, kFieldKeys)) {
      // Once the cursor moves or the content changes, the ".BAS" is the
      // user's to keep; Tab and Ctrl-Enter do nothing to a file name.
      if (*handler != key_tab && *handler != key_ctrl_enter) f.offered = false;
      if (FieldStep end = (*handler)(f)) {
        if (cut) *cut = f.cut && *end == FieldResult::Accepted;
        return *end;
      }
    }
    f.fresh = false;
  }
}

}  // namespace brimo
