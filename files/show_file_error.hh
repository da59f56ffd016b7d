#pragma once
// File error codes as the messages of the load and save dialog.
#include <cstdint>
#include <string_view>

#include "console/console.hh"

namespace brimo {

struct FileErrorMessage {
  uint8_t leading_spaces;
  std::string_view text;
};

// The message of a code through DosErrorTable; a code it does not hold reads
// as a full disk.
const FileErrorMessage& file_error_message(uint16_t code);

// Writes the error line over the caption row of the open dialog box.
void show_file_error(Console& console, uint16_t code);
void show_file_error(Console& console, const FileErrorMessage& message);

}  // namespace brimo
