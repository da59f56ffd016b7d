#include "files/file_dialog.hh"

#include <array>

#include "console/line_field.hh"
#include "console/program_exit.hh"
#include "files/load_file.hh"
#include "files/save_file.hh"
#include "files/show_file_error.hh"

namespace brimo {

namespace {

constexpr std::array<PlacedRun, 1> kCaption = {
    {{Column(12), 0, ColourRole::DialogText, "Filename"}}};
constexpr auto kLoadBox =
    joined(kCaption, go_cancel_hints(4),
           std::array<PlacedRun, 1>{{{Column(28), 4, ColourRole::TitleText, "Load"}}});
constexpr auto kSaveBox =
    joined(kCaption, go_cancel_hints(4),
           std::array<PlacedRun, 1>{{{Column(28), 4, ColourRole::TitleText, "Save"}}});

constexpr uint8_t kNameCells = 32;
// A name typed past the end of the field has lost its end (first the ".BAS"
// offered after it, as the command line's 28 characters leave room for).
const FileErrorMessage kNameTooLong{5, "Name too long"};

}  // namespace

FileTask load_task(FileState& files) {
  const FileTask task = files.load_at_start ? FileTask::StartupLoad : FileTask::Load;
  files.load_at_start = false;
  return task;
}

void file_dialog(FileContext& context, FileTask task) {
  Console& console = context.console;
  FileState& files = context.files;
  const bool saving = task == FileTask::Save || task == FileTask::SaveAndQuit;
  // The name a refused load gives back: the command line's name was not the
  // current one before the startup load.
  const std::array<uint8_t, 33> name_before =
      task == FileTask::StartupLoad ? std::array<uint8_t, 33>{} : files.file_name;
  console.open_box(32, 5, saving ? kSaveBox : kLoadBox);
  console.at_box(Column(0), 2);
  bool cut = false;
  if (task == FileTask::StartupLoad) {
    show_field(console, files.file_name.data(), kNameCells, kNameCells);
  } else if (edit_field(console, files.file_name.data(), kNameCells, FieldMode::FileName, &cut) !=
             FieldResult::Accepted) {
    return;
  }
  if (cut) {
    // What is left is not the name that was typed: it is neither loaded nor
    // saved, and the name before stays.
    files.file_name = name_before;
    show_file_error(console, kNameTooLong);
    console.at_box(Column(0), 4);
    console.hit_any_key();
    return;
  }
  console.at_box(Column(0), 4);
  console.set_colour(ColourRole::DialogText);
  console.print_text("Working...");
  console.print_spaces(18);
  // A read or a write can take a while: the user sees "Working..." meanwhile.
  // The box of the startup load would only pass by before the text when the
  // load is quick, so it shows only once the load has taken a moment.
  if (task != FileTask::StartupLoad) console.screen.update();
  FileResult result = [&] {
    Screen::Busy busy(console.screen);
    return saving
               ? save_file(context.dos, files.file_name.data(), context.editor.text)
               : load_file(context.dos, files.file_name.data(), context.editor, context.load_area);
  }();
  if (!result.ok) {
    if (!saving && result.code != platform::dos_error::FileNotFound) files.file_name = name_before;
    show_file_error(console, result.code);
    console.at_box(Column(0), 4);
    console.hit_any_key();
  } else if (task == FileTask::SaveAndQuit) {
    exit_program(console.screen);
  }
}

}  // namespace brimo
