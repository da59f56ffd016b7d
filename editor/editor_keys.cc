#include "editor/editor_keys.hh"

#include "editor/clipboard.hh"
#include "editor/deletion.hh"
#include "editor/find.hh"
#include "editor/go_to_line.hh"
#include "editor/typing.hh"

namespace brimo {

namespace {

void type_tab(Console&, Editor& editor) {
  type_char(editor, '\t');
}
void type_separator(Console&, Editor& editor) {
  type_char(editor, kSeparator);
}
void cut(Console&, Editor& editor) {
  cut_or_copy(editor, ClipAction::Cut);
}
void copy(Console&, Editor& editor) {
  cut_or_copy(editor, ClipAction::Copy);
}
void paste_clip(Console& console, Editor& editor) {
  paste(console, editor);
}
void find(Console& console, Editor& editor) {
  find_dialog(console, editor);
}
void find_again(Console&, Editor& editor) {
  find_next(editor);
}
void go_to(Console& console, Editor& editor) {
  go_to_line(console, editor);
}
void undo(Editor& editor, FileState& files) {
  editor.history.undo(editor.text, editor.state, files.file_name);
}
void redo(Editor& editor, FileState& files) {
  editor.history.redo(editor.text, editor.state, files.file_name);
}

// clang-format off
const DispatchEntry<EditorCommand> kEditorKeys[] = {
    {key::Tab, type_tab},
    {key::Enter, type_separator},
    {key::AltX, cut},
    {key::AltC, copy},
    {key::AltV, paste_clip},
    {key::AltF, find},
    {key::AltN, find_again},
    // Beyond the table of the original design: go to a line.
    {key::AltG, go_to},
};
// clang-format on

const DispatchEntry<MovementHandler> kMovementKeys[] = {
    {key::Backspace, delete_before},
    {key::Del, delete_at},
    {key::ShiftBackspace, delete_to_line_start},
    {key::shifted(key::Del), delete_to_line_end},
    {key::CtrlBackspace, delete_line},
    {key::Left, move_left},
    {key::Right, move_right},
    {key::Up, move_up},
    {key::Down, move_down},
    {key::Home, move_home},
    {key::End, move_end},
    {key::PgUp, page_up},
    {key::PgDn, page_down},
    {key::CtrlPgUp, text_start},
    {key::CtrlPgDn, text_end},
    {key::CtrlLeft, word_left},
    {key::CtrlRight, word_right},
    {key::shifted(key::Left), selecting<move_left>},
    {key::shifted(key::Right), selecting<move_right>},
    {key::shifted(key::Up), selecting<move_up>},
    {key::shifted(key::Down), selecting<move_down>},
    {key::shifted(key::Home), selecting<move_home>},
    {key::shifted(key::End), selecting<move_end>},
    {key::shifted(key::PgUp), selecting<page_up>},
    {key::shifted(key::PgDn), selecting<page_down>},
    {key::shifted(key::CtrlPgUp), selecting<text_start>},
    {key::shifted(key::CtrlPgDn), selecting<text_end>},
    {key::shifted(key::CtrlLeft), selecting<word_left>},
    {key::shifted(key::CtrlRight), selecting<word_right>},
    {key::shifted(key::Ins), select_word},
    {key::Esc, drop_selection},
};

// Ctrl-Z and Ctrl-Y where the terminal hands them on; Shift-Ctrl-Z delivers
// the same character as Ctrl-Z and undoes too.
const DispatchEntry<HistoryCommand> kHistoryKeys[] = {
    {key::AltZ, undo},
    {key::CtrlZ, undo},
    {key::AltY, redo},
    {key::CtrlY, redo},
};

}  // namespace

std::span<const DispatchEntry<EditorCommand>> editor_keys() {
  return kEditorKeys;
}
std::span<const DispatchEntry<MovementHandler>> movement_keys() {
  return kMovementKeys;
}
std::span<const DispatchEntry<HistoryCommand>> history_keys() {
  return kHistoryKeys;
}

}  // namespace brimo
