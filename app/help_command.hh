#pragma once
// F1: on a word the help table knows (an instruction, directive, clause word,
// named constant or module variable), its syntax and what it does in a box
// titled "Help"; anywhere else the list of brimo's keys in a box titled
// "Keys", a page at a time where the screen is too small for all of it. Any
// other key closes either box.
#include <cstdint>
#include <string>

#include "editor/text_buffer.hh"
#include "text/case_tables.hh"

namespace brimo {

struct Program;
void help_command(Program& program);

// The word at a position or just before it (the cursor after a word),
// upper-cased; empty where there is none or it is too long to be a keyword.
std::string word_at(const TextBuffer& text, uint16_t position, const CaseTables& cases);

}  // namespace brimo
