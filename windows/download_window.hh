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

// Run: Alt-R, the DEBUG window or the final prompt after the download. Pot:
// the Pot tool's. Step: a download to step through the program, titled as
// Run, that ends with the download.
enum class DownloadMode { Run, Pot, Step };

// Colour of progress cell `cell` (0 to 31, EEPROM addresses 8 * cell on):
// ProgressProgram when its lowest image byte, 248 - 8 * cell, is at most
// program_bits div 8. Beyond 247 the same comparison holds, so a program that
// fills the image (the Pot tool's 2047 bits) shows every cell as program.
ColourRole progress_cell_role(uint16_t program_bits, int cell);

// Run mode returns when the user has left the DEBUG display or dismissed the
// final prompt, or when the watch says the module is halted (the result is
// then empty). Pot and Step mode return the port on success, with only the
// finished bar shown, or nothing after the user has dismissed an error. The
// watch, when given, hears of the start at once and is asked by the DEBUG
// window whether the module has stopped.
std::optional<LinkPort> download_program(Console& console, Link& link, DownloadMode mode,
                                         const CompileResult& program,
                                         const ModuleWatch* watch = nullptr);

}  // namespace brimo
