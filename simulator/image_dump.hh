#pragma once
// A stored program written back as BASIC source: the header, one line per
// instruction with its bit address, the gosub_table and the EEPROM data. Every
// image the compiler makes dumps to source that compiles back to it: labels
// are written `L` and the bit address, only where something jumps; what is not
// program (header, the final END, the table) is comment; the data area becomes
// EEPROM directives. DEBUG items live on the PC, not in the image, so they come
// from the DebugTable when there is one.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "image/debug_table.hh"
#include "image/image_format.hh"

namespace brimo::sim {

std::string dump_image(const image::Bytes& image, const DebugTable* debug);

// Each instruction of the program by its bit address, written as the dump
// writes it (without label or address), in program order.
std::vector<std::pair<uint16_t, std::string>> dump_statements(const image::Bytes& image,
                                                              const DebugTable* debug);

}  // namespace brimo::sim
