// Placeholder until the editor screen lands.
#include "editor/redraw.hh"

namespace brimo {

void scroll_to_cursor(Editor&) {}
void redraw_editor(Console&, const Editor&) {}

}  // namespace brimo
