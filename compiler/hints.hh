#pragma once
// The hints that go beside the messages that puzzle learners most: an
// unknown name where a variable is expected, a word of another BASIC, a
// name taken for a label. Each is an empty string when it has nothing to
// say. `name` is the name as the text writes it.
#include <string>
#include <string_view>

namespace brimo {

// "B14 is not a variable: the byte variables are B0 to B13".
std::string variable_hint(std::string_view name);
std::string constant_hint(std::string_view name);
// PRINT, WHILE, ELSE, DIM, ... : what this BASIC has instead.
std::string foreign_word_hint(std::string_view name);
// INPUT used as other BASICs use it.
std::string input_hint();
// CLS or CR standing alone: they are DEBUG items.
std::string debug_item_hint(std::string_view name);
// A new name at the start of a statement, read as a label without its
// colon; with the instruction it may have been meant for.
std::string label_hint(std::string_view name);
// A mark that ends no statement here, such as ';'.
std::string mark_hint(char mark);

// The instruction word nearest to the name (one letter wrong, missing, extra
// or two swapped; two for longer names), or empty.
std::string_view nearest_instruction(std::string_view name);

}  // namespace brimo
