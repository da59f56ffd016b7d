// Any sequence of editing keys with Alt-Z, Alt-Y, Ctrl-Z and Ctrl-Y among
// them, on any text up to the full size: the editor stays inside its buffers,
// undoing everything gives the first text back unmodified, and redoing
// everything after that gives the same text as before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/program.hh"
#include "editor/editor_loop.hh"
#include "testing/scripted.hh"

namespace {

using namespace brimo;

std::string contents(const TextBuffer& text) {
  std::string out;
  out.reserve(text.text_length());
  for (uint16_t p = 0; p < text.text_length(); ++p) out.push_back(char(text.char_at(p)));
  return out;
}

void check(bool ok) {
  if (!ok) std::abort();
}

void run_keys(Program& program) {
  try {
    editor_loop(program.console, program.editor, program.files);
  } catch (const testing::ScriptEnd&) {
  }
  const EditorState& s = program.editor.state;
  check(s.cursor <= program.editor.text.text_length());
  // A stale anchor is harmless; a live selection lies within the text.
  check(s.selection_count == 0 || s.anchor <= program.editor.text.text_length());
}

// clang-format off
const uint16_t kKeys[] = {
    'a', 'b', ' ', '_', '1', 'x',
    key::Tab, key::Enter, key::Backspace, key::Del, key::ShiftBackspace, key::shifted(key::Del),
    key::CtrlBackspace, key::Left, key::Right, key::Up, key::Down, key::Home, key::End,
    key::PgUp, key::PgDn, key::CtrlPgUp, key::CtrlPgDn, key::CtrlLeft, key::CtrlRight,
    key::shifted(key::Left), key::shifted(key::Right), key::shifted(key::Up),
    key::shifted(key::Down), key::shifted(key::End), key::shifted(key::CtrlPgDn),
    key::shifted(key::CtrlPgUp), key::shifted(key::CtrlRight), key::shifted(key::Ins), key::Esc,
    key::AltX, key::AltC, key::AltV, key::AltN, key::AltF,
    key::AltZ, key::AltZ, key::AltZ, key::CtrlZ, key::AltY, key::AltY, key::CtrlY,
};
// clang-format on

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 3000) return 0;
  // First byte: the screen's size; the next two: the starting text's length
  // (a 0xFF in the first of them asks for one close to the limit); then one
  // key per byte.
  testing::ScriptedHost host(uint8_t(20 + data[0] % 64), uint8_t(6 + data[0] / 64 * 4));
  Program program(host);
  program.console.screen.init_video();
  TextBuffer& text = program.editor.text;
  size_t length = data[1] == 0xFF ? kMaxText - data[2] % 8 : (data[1] << 8 | data[2]) % 4000;
  std::string start(length, 'a');
  uint32_t mix = data[2];
  for (char& c : start) {
    mix = mix * 1103515245u + 12345u;
    c = "ab \t\0_1"[(mix >> 16) % 7];
  }
  text.assign(reinterpret_cast<const uint8_t*>(start.data()), uint16_t(length));
  text.modified = false;
  for (size_t i = 3; i < size; ++i) host.keys.key(kKeys[data[i] % std::size(kKeys)]);
  run_keys(program);

  // Forward to the newest step, back to the start, and forward again.
  History& history = program.editor.history;
  for (uint32_t n = history.redo_steps(); n > 0; --n) host.keys.key(key::AltY);
  run_keys(program);
  const std::string newest = contents(text);
  const bool newest_modified = text.modified;
  for (uint32_t n = history.undo_steps(); n > 0; --n) host.keys.key(key::AltZ);
  run_keys(program);
  check(history.undo_steps() == 0);
  check(contents(text) == start);
  check(!text.modified);
  for (uint32_t n = history.redo_steps(); n > 0; --n) host.keys.key(key::AltY);
  run_keys(program);
  check(contents(text) == newest);
  check(text.modified == newest_modified);
  return 0;
}
