#include "files/file_dialog.hh"

#include "console/line_field.hh"
#include "console/program_exit.hh"
#include "files/load_file.hh"
#include "files/save_file.hh"
#include "files/show_file_error.hh"

namespace brimo {

using namespace std::literals;

namespace {

// clang-format off
#define FILE_BOX_TEXTS                                                                \
  "\x0C" "\x00" TEXT_DIALOG "Filename~"                                               \
  "\x00" "\x04" TEXT_KEY "ENTER" TEXT_DIALOG " Go   " TEXT_KEY "ESC" TEXT_DIALOG " Cancel~" \
  "\x1C" "\x04" TEXT_TITLE
// clang-format on

constexpr PlacedText kLoadBox = FILE_BOX_TEXTS "Load~~"sv;
constexpr PlacedText kSaveBox = FILE_BOX_TEXTS "Save~~"sv;

#undef FILE_BOX_TEXTS

constexpr uint8_t kNameCells = 32;

}  // namespace

void file_dialog(FileContext& context) {
  Console& console = context.console;
  FileState& files = context.files;
  console.open_box(32, 5, files.save_requested ? kSaveBox : kLoadBox);
  console.at_box(0, 2);
  bool go = true;
  if (files.load_at_start) {
    files.load_at_start = false;
    show_field(console, files.file_name.data(), kNameCells, kNameCells);
  } else {
    go = edit_field(console, files.file_name.data(), kNameCells, FieldMode::FileName) ==
         FieldResult::Accepted;
  }
  if (go) {
    console.at_box(0, 4);
    console.print_inline(TEXT_DIALOG "Working...~"sv);
    console.print_spaces(18);
    FileResult result =
        files.save_requested
            ? save_file(context.dos, files.file_name.data(), context.editor.text)
            : load_file(context.dos, files.file_name.data(), context.editor, context.load_area);
    if (!result.ok) {
      show_file_error(console, result.code);
      console.at_box(0, 4);
      console.hit_any_key();
    } else if (files.quit_after_save) {
      exit_program(console.screen);
    }
  }
  files.save_requested = false;
  files.quit_after_save = false;
}

}  // namespace brimo
