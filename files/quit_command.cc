#include "files/quit_command.hh"

#include "console/dispatch_table.hh"
#include "console/program_exit.hh"
#include "files/file_dialog.hh"

namespace brimo {

using namespace std::literals;

namespace {

// clang-format off
constexpr PlacedText kQuitBox =
    "\x00" "\x00" TEXT_DIALOG "Save first?   " TEXT_KEY "Y" TEXT_DIALOG "es/" TEXT_KEY "N" TEXT_DIALOG "o~"
    "\x00" "\x02" TEXT_KEY "ESC" TEXT_DIALOG " Cancel~"
    "\x10" "\x02" TEXT_TITLE "Quit~"
    "~"sv;
// clang-format on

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
