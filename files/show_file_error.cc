#include "files/show_file_error.hh"

#include "console/dispatch_table.hh"

namespace brimo {

using namespace std::literals;

namespace {

const FileErrorMessage kDiskFull{7, "Disk full"sv};

const DispatchEntry<FileErrorMessage> kDosErrorTable[] = {
    {0x00, kDiskFull},
    {0x02, {5, "File not found"sv}},
    {0x03, {5, "Path not found"sv}},
    {0x04, {2, "No handles available"sv}},
    {0x05, {5, "Access denied"sv}},
    {0x06, {5, "Invalid handle"sv}},
    {0x0C, {2, "Invalid access code"sv}},
    {0xFF, {0, "Internal buffer overflow"sv}},
};

}  // namespace

const FileErrorMessage& file_error_message(uint16_t code) {
  const FileErrorMessage* message = dispatch(code, kDosErrorTable);
  return message ? *message : kDiskFull;
}

void show_file_error(Console& console, uint16_t code) {
  show_file_error(console, file_error_message(code));
}

void show_file_error(Console& console, const FileErrorMessage& message) {
  console.at_box(Column(0), 0);
  console.print_spaces(message.leading_spaces);
  console.print_error(message.text);
  // Wipes what is left of the caption row.
  int used = console.screen.out_col() - console.box.origin_col;
  console.print_spaces(uint8_t(used < 32 ? 32 - used : 0));
}

}  // namespace brimo
