#include "app/module_command.hh"

#include <algorithm>
#include <string>

#include "app/program.hh"
#include "windows/module_window.hh"

namespace brimo {

bool module_has_news(Program& program) {
  const platform::ModuleBoard* board = program.host.module_board();
  if (!board) return false;
  const platform::BoardView view = program.host.module_board()->view();
  return view.state == platform::BoardState::Stopped && view.program != program.desk.told_stop;
}

void module_command(Program& program) {
  module_window(program.console, program.host.module_board(), program.desk,
                program.host.link_notice());
}

void module_news_command(Program& program) {
  const std::optional<std::string> words = untold_stop(program.desk, program.host.module_board());
  if (!words) return;
  Console& console = program.console;
  // As wide as the error prefix and the words, within the screen.
  const std::string message = "The module stopped: " + *words;
  constexpr int kPrefix = 8;
  const int most = std::max(16, int(console.screen.columns()) - 4);
  const uint8_t width = uint8_t(std::min(int(message.size()) + kPrefix, most));
  const PlacedRun title[] = {{Column(uint8_t(width - 6)), 2, ColourRole::TitleText, "Module"}};
  console.open_box(width, 3, title);
  console.at_box(Column(0), 0);
  console.print_error(std::string_view(message).substr(0, size_t(width - kPrefix)));
  console.at_box(Column(0), 2);
  console.hit_any_key();
}

}  // namespace brimo
