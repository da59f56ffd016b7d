#pragma once
// brimoc run --gtkw: a GTKWave save file for the trace that --vcd writes,
// so that `gtkwave run.vcd run.gtkw` shows it at once: every signal the
// trace declares, in groups (the pins, their directions, the program's
// line and DEBUG records, serial bytes, sound and PWM, the pots), each
// shown as it reads best (LINE in decimal, the serial bytes as
// characters, a PWM pin's charge as a curve), and the whole run in view.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/brimoc_vcd.hh"

namespace brimo::brimoc {

// `dump_path` as the save file names it; `end_us` the run's length.
std::string gtkwave_save_file(const std::vector<VcdSignal>& signals, const std::string& dump_path,
                              uint64_t end_us, const std::string& version);

// The trace's path as the save file beside it names it: relative to the
// save file's directory when both lie in one tree, else absolute.
std::string dump_path_for(const std::string& dump, const std::string& save);

}  // namespace brimo::brimoc
