#pragma once
// The editor's records: the text, the editing state, the clipboard, the
// find and replace strings, the edit history and assist mode.
#include <array>
#include <cstdint>
#include <memory>

#include "editor/assist.hh"
#include "editor/editor_state.hh"
#include "editor/history.hh"
#include "editor/stepping.hh"
#include "editor/text_buffer.hh"

namespace brimo {

struct ClipBuffer {
  // Not cleared: only the clip_length bytes written are ever read, and
  // storage nothing writes costs no memory.
  ClipBuffer() : storage(new uint8_t[65536]) {}
  // The clipboard bytes in the edit form (separators are 0).
  std::unique_ptr<uint8_t[]> storage;
  uint16_t clip_length = 0;
};

struct FindState {
  // Up to 32 characters each, ended by 0; the 33rd byte is always 0.
  std::array<uint8_t, 33> find_text{};
  std::array<uint8_t, 33> replace_text{};
};

struct Editor {
  Editor() {
    text.observe(&history);
    text.observe_lines(&stepping.breakpoints);
  }
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  TextBuffer text;
  EditorState state;
  ClipBuffer clip;
  FindState find;
  // Told of every change to the text.
  History history;
  Assist assist;
  // The breakpoints, and what the editor shows of stepping through the
  // program.
  Stepping stepping;
  // A character that the keyboard said may be one of the editor's Alt keys
  // (a terminal that sends Alt-R as ò) and that was not typed: the menu
  // line says so until the next key, and the same character next types it.
  // 0: none.
  uint8_t held_back = 0;
};

}  // namespace brimo
