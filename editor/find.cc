// Placeholder until find and replace lands: both commands do nothing.
#include "editor/find.hh"

namespace brimo {

void find_dialog(Console&, Editor&) {}
void find_next(Editor&) {}

}  // namespace brimo
