#include "app/module_command.hh"

#include "app/program.hh"
#include "windows/module_window.hh"

namespace brimo {

bool module_has_news(Program& program) {
  return program.stepping.news();
}

void module_command(Program& program) {
  module_window(program.console, program.host.module_board(), program.desk,
                program.host.link_notice());
}

// No box: the editor shows the stop (the statement's line marked, the
// cursor put on it, the reason on the menu line) and takes the next key as
// it would have, whatever the user was doing.
void module_news_command(Program& program) {
  program.stepping.show_stop();
}

}  // namespace brimo
