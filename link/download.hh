#pragma once
// Download, verify and run: connects to the module, writes the image into
// its EEPROM with every byte checked against the module's read-back, and
// starts the program; in Run mode the DEBUG display or a key prompt follows.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "compiler/compile_result.hh"
#include "console/colour_table.hh"
#include "console/console.hh"
#include "link/link_layer.hh"

namespace brimo {

enum class DownloadMode { Run, Pot };

// The bytes the PC sends around the image.
inline constexpr uint8_t kDownloadStart = 0xAA;
inline constexpr uint8_t kDownloadEnd = 0xFF;

bool accepted_version(uint8_t version);

// Colour of progress cell `cell` (0 to 31, EEPROM addresses 8 * cell on):
// ProgressProgram when its lowest image byte, 248 - 8 * cell, is at most
// program_bits div 8. Beyond 247 the same comparison holds, so a program that
// fills the image (the Pot tool's 2047 bits) shows every cell as program.
ColourRole progress_cell_role(uint16_t program_bits, int cell);

// Run mode returns when the user has left the DEBUG display or dismissed the
// final prompt (the result is then empty). Pot mode returns the port on
// success, with only the finished bar shown, or nothing after the user has
// dismissed an error.
std::optional<LinkPort> download_program(Console& console, Link& link, DownloadMode mode,
                                         const CompileResult& program);

}  // namespace brimo
