// Any sequence of keys on any text: the editor never reads or writes outside
// its buffers, and its cursor and view stay within the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/program.hh"
#include "editor/editor_loop.hh"
#include "testing/scripted.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brimo;
  if (size < 2) return 0;
  // First byte: the screen's size; then pairs of bytes as key codes
  // (high byte 0, 1 or 2).
  testing::ScriptedHost host(uint8_t(20 + data[0] % 64), uint8_t(6 + data[0] / 64 * 4));
  Program program(host);
  program.console.screen.init_video();
  Editor& editor = program.editor;
  for (size_t i = 1; i + 1 < size; i += 2) {
    uint16_t code = uint16_t((data[i] % 3) << 8 | data[i + 1]);
    if (code == 0 || code == 0x0100 || code == 0x0200) continue;
    host.keys.key(code);
  }
  try {
    editor_loop(program.console, editor, program.files);
  } catch (const testing::ScriptEnd&) {
  }
  const EditorState& s = editor.state;
  if (s.cursor > editor.text.text_length() || s.top_line > s.cursor) std::abort();
  return 0;
}
