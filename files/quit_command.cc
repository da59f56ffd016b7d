#include "files/quit_command.hh"

#include "console/dispatch_table.hh"
#include "console/program_exit.hh"
#include "files/file_dialog.hh"

namespace brimo {

namespace {

constexpr PlacedRun kQuitBox[] = {
    {Column(0), 0, ColourRole::DialogText, "Save first?   "},
    {Column(14), 0, ColourRole::DialogKey, "Y"},
    {Column(15), 0, ColourRole::DialogText, "es/"},
    {Column(18), 0, ColourRole::DialogKey, "N"},
    {Column(19), 0, ColourRole::DialogText, "o"},
    {Column(0), 2, ColourRole::DialogKey, "ESC"},
    {Column(3), 2, ColourRole::DialogText, " Cancel"},
    {Column(16), 2, ColourRole::TitleText, "Quit"},
};

// Each answer ends the prompt.
using QuitAnswer = void (*)(FileContext&);

void answer_yes(FileContext& context) {
  file_dialog(context, FileTask::SaveAndQuit);
}
void answer_no(FileContext& context) {
  exit_program(context.console.screen);
}
void answer_cancel(FileContext&) {}

const DispatchEntry<QuitAnswer> kQuitKeys[] = {
    {0x0059, answer_yes},
    {0x004E, answer_no},
    {0x001B, answer_cancel},
};

}  // namespace

void quit_command(FileContext& context) {
  Console& console = context.console;
  if (!context.editor.text.modified) exit_program(console.screen);
  console.open_box(20, 3, kQuitBox);
  for (;;) {
    if (const QuitAnswer* answer = dispatch(console.wait_key_upper(), kQuitKeys)) {
      (*answer)(context);
      return;
    }
  }
}

}  // namespace brimo
