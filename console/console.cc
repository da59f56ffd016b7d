#include "console/console.hh"

#include <algorithm>

namespace brimo {

Console::Console(platform::Display& display, platform::Keyboard& keyboard, platform::System& system)
    : cases(build_case_tables(system)), screen(display), keyboard_(keyboard) {}

std::optional<KeyCode> Console::poll_key() {
  if (screen.follow_display_size()) throw ScreenResized{};
  if (!keyboard_.key_waiting()) return std::nullopt;
  platform::RawKey raw = keyboard_.read_key();
  bool shift = raw.ch == 0 || raw.ch == 8 ? keyboard_.shift_held() : false;
  return make_key_code(raw.ch, raw.scan, shift);
}

KeyCode Console::wait_key() {
  return *wait_key_unless({}, kKeyWaitPace);
}

std::optional<KeyCode> Console::wait_key_unless(const std::function<bool()>& stop, WakePace pace) {
  for (;;) {
    if (auto code = poll_key()) return code;
    if (!background_) {
      keyboard_.wait_for_key();
      continue;
    }
    std::optional<std::chrono::nanoseconds> due = background_->run_due();
    if (stop && stop()) return std::nullopt;
    if (pace.max_gap && (!due || *due > *pace.max_gap)) due = pace.max_gap;
    if (!due) {
      keyboard_.wait_for_key();
      continue;
    }
    keyboard_.wait_for_key_for(std::max(*due, pace.min_gap));
  }
}

KeyCode Console::wait_key_or_news() {
  const std::optional<KeyCode> code = wait_key_unless(news_, kKeyWaitPace);
  return code ? *code : key::News;
}

KeyCode Console::flush_and_wait_key() {
  while (poll_key()) {
  }
  return wait_key();
}

KeyCode Console::wait_key_upper() {
  KeyCode code = wait_key();
  if (is_printable(code)) code = cases.to_upper(uint8_t(code));
  return code;
}

void Console::print_text(std::string_view text) {
  for (char c : text) put_char(uint8_t(c));
}

void Console::print_inline(InlineText text) {
  for (const TextRun& run : text) {
    set_colour(run.role);
    print_text(run.text);
  }
}

void Console::print_placed(PlacedText text) {
  for (const PlacedRun& run : text) {
    at_box(run.column, run.row);
    set_colour(run.role);
    print_text(run.text);
  }
}

void Console::open_box(uint8_t width, uint8_t height, PlacedText text) {
  const Column x(uint8_t(screen.columns() / 2 - width / 2));
  uint8_t top = uint8_t(screen.rows() / 2 - height / 2);
  box = DialogBox{x, uint8_t(top + 1), width, height};
  const uint8_t frame_attr = screen.colour(ColourRole::BoxFrame);
  auto row = [&](uint8_t r, FrameChar left, uint8_t fill, uint8_t fill_attr, FrameChar right) {
    screen.move_to(x - 2, r);
    screen.set_attr(frame_attr);
    put_char(screen.frame(left));
    screen.set_attr(fill_attr);
    for (int i = 0; i < width + 2; ++i) put_char(fill);
    screen.set_attr(frame_attr);
    put_char(screen.frame(right));
  };
  const uint8_t interior = screen.colour(ColourRole::BoxInterior);
  row(top, FrameChar::TopLeft, screen.frame(FrameChar::Edge), frame_attr, FrameChar::TopRight);
  for (int r = 1; r <= height - 2; ++r)
    row(uint8_t(top + r), FrameChar::Side, ' ', interior, FrameChar::Side);
  row(uint8_t(top + height - 1), FrameChar::TeeLeft, 0xC4, interior, FrameChar::TeeRight);
  row(uint8_t(top + height), FrameChar::Side, ' ', interior, FrameChar::Side);
  row(uint8_t(top + height + 1), FrameChar::BottomLeft, screen.frame(FrameChar::Edge),
      screen.colour(ColourRole::BoxBottom), FrameChar::BottomRight);
  print_placed(text);
}

void Console::repeat_char(uint8_t ch, uint8_t count) {
  for (int i = 0; i < count; ++i) put_char(ch);
}

void Console::print_spaces(uint8_t count) {
  if (count == 0) return;
  set_colour(ColourRole::DialogText);
  repeat_char(' ', count);
}

void Console::hit_any_key(const std::function<bool()>& stop) {
  set_colour(ColourRole::DialogKey);
  print_text("Hit any key");
  while (poll_key()) {
  }
  wait_key_unless(stop, kKeyWaitPace);
}

void Console::print_error(std::string_view message) {
  set_colour(ColourRole::ErrorText);
  print_text("ERROR \x04 ");
  print_text(message);
}

}  // namespace brimo
