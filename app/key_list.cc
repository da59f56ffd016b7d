#include "app/key_list.hh"

namespace brimo {

namespace {

using namespace key;

// clang-format off
constexpr KeyListEntry kKeyList[] = {
    {"Tab", "insert a TAB", {Tab}},
    {"Enter", "split the line", {Enter}},
    {"Backspace, Del", "delete a character", {Backspace, Del}},
    {"Shift-Backspace", "delete to the start", {ShiftBackspace}},
    {"Shift-Del", "delete to line end", {shifted(Del)}},
    {"Ctrl-Backspace", "delete the line", {CtrlBackspace}},
    {"Arrow keys", "move the cursor", {Left, Right, Up, Down}},
    {"Home, End", "line start, end", {Home, End}},
    {"PgUp, PgDn", "page up, page down", {PgUp, PgDn}},
    {"Ctrl-PgUp/PgDn", "text start, end", {CtrlPgUp, CtrlPgDn}},
    {"Ctrl-Left/Right", "word before, after", {CtrlLeft, CtrlRight}},
    {"Shift + moving", "select while moving",
     {shifted(Left), shifted(Right), shifted(Up), shifted(Down), shifted(Home), shifted(End),
      shifted(PgUp), shifted(PgDn), shifted(CtrlPgUp), shifted(CtrlPgDn), shifted(CtrlLeft),
      shifted(CtrlRight)}},
    {"Shift-Ins", "select the word", {shifted(Ins)}},
    {"Esc", "drop the selection", {Esc}},
    {"Alt-X", "cut", {AltX}},
    {"Alt-C", "copy", {AltC}},
    {"Alt-V", "paste", {AltV}},
    {"Alt-F", "find and replace", {AltF}},
    {"Alt-N", "find the next match", {AltN}},
    {"Alt-G", "go to a line", {AltG}},
    {"Alt-Z, Ctrl-Z", "undo", {AltZ, CtrlZ}},
    {"Alt-Y, Ctrl-Y", "redo", {AltY, CtrlY}},
    {"Alt-H", "assist mode on, off", {AltH}},
    {"Alt-R", "compile and run", {AltR}},
    {"Alt-P", "the Pot tool", {AltP}},
    {"Alt-M", "the Module window", {AltM}},
    {"Alt-L", "load a file", {AltL}},
    {"Alt-S", "save the text", {AltS}},
    {"Alt-Q", "quit", {AltQ}},
    {"F1", "help: word or keys", {F1}},
    {"F7, Alt-I", "step into", {F7, AltI}},
    {"F8, Alt-O", "step over a GOSUB", {F8, AltO}},
    {"Shift-F8, Alt-U", "step out of a GOSUB", {ShiftF8, AltU}},
    {"F4, Alt-T", "run to the cursor", {F4, AltT}},
    {"F9, Alt-E", "go on running", {F9, AltE}},
    {"F6, Alt-W", "pause the program", {F6, AltW}},
    {"F5, Alt-D", "the module's speed", {F5, AltD}},
    {"Ctrl-F8, Alt-B", "breakpoint on line", {CtrlF8, AltB}},
    {"Ctrl-F2, Alt-A", "reset the program", {CtrlF2, AltA}},
};
// clang-format on

}  // namespace

std::span<const KeyListEntry> key_list() {
  return kKeyList;
}

}  // namespace brimo
