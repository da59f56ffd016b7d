#pragma once
// The download window of Alt-R and the Pot tool: it shows the download's
// stages, its progress bar cell by cell and its error, and in Run mode hands
// over to the DEBUG display or waits for a key.
#include <cstdint>
#include <optional>

#include "console/colour_table.hh"
#include "console/console.hh"
#include "image/compile_result.hh"
#include "link/link_layer.hh"
#include "windows/module_desk.hh"

namespace brimo {

enum class DownloadMode { Run, Pot };

// Colour of progress cell `cell` (0 to 31, EEPROM addresses 8 * cell on):
// ProgressProgram when its lowest image byte, 248 - 8 * cell, is at most
// program_bits div 8. Beyond 247 the same comparison holds, so a program that
// fills the image (the Pot tool's 2047 bits) shows every cell as program.
ColourRole progress_cell_role(uint16_t program_bits, int cell);

// Run mode returns when the user has left the DEBUG display or dismissed the
// final prompt (the result is then empty). Pot mode returns the port on
// success, with only the finished bar shown, or nothing after the user has
// dismissed an error. The watch, when given, hears of the start at once and
// is asked by the DEBUG window whether the module has stopped.
std::optional<LinkPort> download_program(Console& console, Link& link, DownloadMode mode,
                                         const CompileResult& program,
                                         const ModuleWatch* watch = nullptr);

}  // namespace brimo
